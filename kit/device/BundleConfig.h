#pragma once

// The application's build configuration (the platform's CFBundleVersion). A build
// may set its own with -DKT_BUNDLE_VERSION=\"x.y\"; servers see it as "ios_<version>".
#ifndef KT_BUNDLE_VERSION
#define KT_BUNDLE_VERSION "1.0"
#endif
