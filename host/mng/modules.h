// Entry points of the management decoders and host services, called by the
// dispatch of incoming management messages.
#pragma once
#include "host/mng.h"

namespace host {

void mng_event(MSG* m);    // system trace messages (type & 0xF000 == 0)
int mng_request(MSG* m);   // host file services (type & 0xF000 == 0x7000)
void lapb_mng(MSG* m);     // dst 0x81
void lapd_mng(MSG* m);     // dst 0x91
void x25_mng(MSG* m);      // dst 0x82

// The file named by the unknown-source line of a trace event (the console
// host names it "event").
extern const char* event_source_file;

}  // namespace host
