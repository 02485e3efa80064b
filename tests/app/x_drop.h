#pragma once
// A file dragged in from outside the program and dropped on it, as a file
// manager does it: the test becomes an XDND (version 5) drag source on the
// X server, offers one "text/uri-list" entry, and answers the target's
// request for the data. The pointer is moved to the drop point with XTest
// first. Nothing here talks to the program except through the X server.

#include <chrono>
#include <string>

#include "x_session.h"

namespace xtest {

// Drops the file at path (absolute) on the point (x, y) of the session's
// window. True once the target has accepted the drop and reported it
// finished within the timeout.
bool dropFile(Session& session, const std::string& path, int x, int y,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

} // namespace xtest
