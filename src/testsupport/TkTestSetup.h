// TkTestSetup: start-up and tear-down steps of a library's tests around the
// whole run. The shared test main starts the error service, then calls every
// registered set-up in the order of registration, runs the tests, calls the
// tear-downs in the reverse order and stops the error service.
//
// A library registers with one global object in its tests:
//     const TkTestSetup kComponents(StartComponents, StopComponents);
#pragma once

class TkTestSetup
{
public:
    using Step = void (*)();

    // Either step may be null. Registration happens during static
    // initialisation, before main runs.
    TkTestSetup(Step setUp, Step tearDown);

    TkTestSetup(const TkTestSetup &) = delete;
    TkTestSetup &operator=(const TkTestSetup &) = delete;

    // Called by the test main.
    static void SetUpAll();
    static void TearDownAll();
};
