#pragma once

// The application as it runs, for tests that go through its own menus and
// keys: the delegate wired as AppWiring wires it, through the first half of
// the launch, in a private home, with what would reach outside the test
// (beeps, adds, quitting, the reopen list, time-zone checks, crash reports)
// switched off.

#include "ui/AppWiring.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "platform/DocumentError.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vt::test {

class RunningApp : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    ScopedEnv configHome { "XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8() };
    UserDefaults settings { home.file(QStringLiteral("Defaults.json")) };
    std::unique_ptr<AppDelegate> delegate;

    // `adjust` changes the environment before the delegate is made.
    void makeDelegate(const std::function<void(AppDelegate::Environment&)>& adjust = {})
    {
        FullDiskAccessGate::reset();
        AppDelegate::Environment environment = AppWiring::environment();
        environment.beep = [] {};
        environment.addItems = [](Catalog&, const QStringList&) {};
        environment.terminate = [] {};
        // The delegate's catalogs are made without the program's services unless a test hands some in.
        environment.libraryServices = {};
        if (adjust)
            adjust(environment);
        delegate = std::make_unique<AppDelegate>(environment);
        delegate->openCatalogs().hooks.defaults = &settings;
        delegate->hooks().startTimeZoneChecks = {};
        delegate->hooks().offerCrashReport = {};
    }

    // The delegate through the first half of the launch, without the reopen list.
    void launch(const std::function<void(AppDelegate::Environment&)>& adjust = {})
    {
        makeDelegate(adjust);
        delegate->hooks().captureReopenList = {};
        delegate->hooks().reopenMissing = {};
        delegate->applicationWillFinishLaunching();
        setControllerSeams();
    }

    void setControllerSeams()
    {
        controller().recentStore = &settings;
        controller().presentOpenError = [](const DocumentError&) {};
    }

    void TearDown() override
    {
        delegate.reset();
        QuitGate::resetApproval();
        FullDiskAccessGate::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CatalogDocumentController& controller() { return delegate->controller(); }
};

} // namespace vt::test
