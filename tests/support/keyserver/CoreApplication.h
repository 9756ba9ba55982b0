#pragma once

namespace oskavel {

// Makes sure a QCoreApplication exists for the rest of the test program; Qt's event
// loops (the network thread's among them) need one. Call it from any test's set-up.
void ensureCoreApplication();

}  // namespace oskavel
