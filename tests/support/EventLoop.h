#pragma once

// Whether the application's event loop has been ended for good.
#include "vcl/Forms.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace testing_support {

// True when Application->Run() still handles events: a timer it would run
// ends that loop again at once. After Terminate(), Run() returns before any
// event, so the timer never runs.
inline bool RunStillHandlesEvents() {
    bool handled = false;
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&handled] {
        handled = true;
        QCoreApplication::exit(0);
    });
    probe.start(0);
    vcl::Application->Run();
    return handled;
}

} // namespace testing_support
