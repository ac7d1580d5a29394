// Fixture: the debugger's test set-up with the protocol software running on
// the target board, its console state fresh and both logs anonymous files.
#pragma once
#include <cstdio>

#include "debugger/vexil.h"
#include "dfixture.h"
#include "host/host.h"
#include "protosw/vdifs.h"

namespace ttest {

class SoftwareTest : public dtest::DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    protosw::reset_vdifs_state();
    session::vexil_sw_run = 1;
    host::ev_file = std::tmpfile();
    host::err_file = std::tmpfile();
  }
  void TearDown() override {
    session::vexil_sw_run = 0;
    protosw::reset_vdifs_state();
    std::fclose(host::ev_file);
    std::fclose(host::err_file);
    host::ev_file = host::err_file = nullptr;
    DebuggerTest::TearDown();
  }
};

}  // namespace ttest
