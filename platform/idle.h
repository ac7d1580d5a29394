// The idle wait: when a whole turn of a host's loop found nothing to do, it
// sleeps here in poll() on the descriptors that can bring work (terminal,
// serial links, the card socket) until one is readable or until the port
// backend's next time-driven event is due.
#pragma once

namespace platform {

// Registers a descriptor to wake on (readable). Duplicates are ignored.
void idle_watch(int fd);
void idle_unwatch(int fd);
// Waits at most max_ms (-1: no bound of its own). Returns the number of
// descriptors that became readable (0 on time-out).
int idle_wait(int max_ms);

}  // namespace platform
