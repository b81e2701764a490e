// A GoogleMock UI controller for tests of edit models, areas, views and controls.
#pragma once

#include "tavrik/model/ui_controller.h"

#include <gmock/gmock.h>

#include <QString>

namespace tavrik::testing {

// Puts a gmock method behind each controller call, so that a test sets expectations first, hands
// the mock to the code under test and has the calls checked when the mock is destroyed. The
// methods keep no state and share none: a call is matched against expectations and otherwise gets
// the gmock default, which is false, zero, null or an empty string. Wrapped in StrictMock, a call
// without an expectation fails the test. Because the methods are marked override, a signature that
// drifts from the interface stops the build.
class MockUIController : public IUIController {
public:
    // The event arrives by non-const reference, so an action set by a test can change the object
    // its caller holds.
    MOCK_METHOD(bool, FireEvent, (CUIEventBase & event), (override));
    MOCK_METHOD(void, ActivateView, (int viewId), (override));
    MOCK_METHOD(void, UpdateViewData, (int viewId, const QString& controlDataXml), (override));
    MOCK_METHOD(void, SetViewData, (int viewId, const QString& controlDataXml), (override));
    MOCK_METHOD(void, LoadLayoutDescription, (const QString& layoutXml), (override));
    // The view is a raw pointer that the mock neither stores nor deletes; a later GetView does not
    // find it unless the test sets that answer.
    MOCK_METHOD(bool, AddView, (int viewId, IApplicationView* view), (override));
    MOCK_METHOD(QWidget*, GetViewParentWindow, (), (override));
    MOCK_METHOD(void, RemoveAllViews, (), (override));
    MOCK_METHOD(void, DestroyView, (IApplicationView * view), (override));
    MOCK_METHOD(void, RemoveView, (int viewId), (override));
    MOCK_METHOD(int, GetActiveViewId, (), (override));
    MOCK_METHOD(IIdentificationArea*, GetIdentificationArea, (), (override));
    MOCK_METHOD(IActionArea*, GetActionArea, (), (override));
    MOCK_METHOD(IStatusArea*, GetStatusArea, (), (override));
    MOCK_METHOD(IToolbarArea*, GetToolbarArea, (), (override));
    MOCK_METHOD(INavigationArea*, GetNavigationArea, (), (override));
    MOCK_METHOD(IApplicationView*, GetView, (int viewId), (override));
    MOCK_METHOD(void, HideActionArea, (bool hide), (override));
    MOCK_METHOD(void, HideToolbarArea, (bool hide), (override));
    MOCK_METHOD(void, HideStatusArea, (bool hide), (override));
    MOCK_METHOD(void, HideNavigationArea, (bool hide), (override));
    MOCK_METHOD(bool, IsNavigationAreaHidden, (), (override));
    MOCK_METHOD(bool, IsAccessGranted, (), (override));
    // Setters do not feed getters here: after SetAccessGranted(true), IsAccessGranted still
    // answers false until a test gives it an action.
    MOCK_METHOD(void, SetAccessGranted, (bool granted), (override));
    MOCK_METHOD(bool, IsPrivateDialogEnabled, (), (override));
    MOCK_METHOD(void, SetPrivateDialogEnabled, (bool enabled), (override));
    MOCK_METHOD(void, SetSplitterPosition, (int position), (override));
    // A plain number as the expected ratio is compared with ==, so a computed ratio needs a
    // matcher with a tolerance.
    MOCK_METHOD(void, SetSplitterRatio, (double ratio), (override));
    MOCK_METHOD(void, ShowHelp, (int origin, quint32 helpContextId), (override));
    MOCK_METHOD(void, SetUserLevel, (const QString& userLevel), (override));
    MOCK_METHOD(QString, GetUserLevel, (), (override));
    MOCK_METHOD(bool, IsEditingAllowed, (), (override));
    MOCK_METHOD(void, NotifyUserLevelChanged, (), (override));
    MOCK_METHOD(void, SetProgId, (const QString& progId), (override));
    MOCK_METHOD(QString, GetProgId, (), (override));
    MOCK_METHOD(void, NotifyViewStateChanged, (int viewId), (override));
    MOCK_METHOD(void, SetTextResource, (ITextResource * textResource), (override));
    MOCK_METHOD(ITextResource*, GetTextResource, (), (override));
    MOCK_METHOD(void, SetUpdateAllViews, (bool updateAllViews), (override));
    MOCK_METHOD(bool, IsEventInProgress, (), (override));
    MOCK_METHOD(ICustomValidatorFactory*, GetCustomValidatorFactory, (), (override));
    MOCK_METHOD(void, SetCustomValidatorFactory, (ICustomValidatorFactory * factory), (override));
    MOCK_METHOD(ICustomControlFactory*, GetCustomControlFactory, (), (override));
    MOCK_METHOD(void, SetCustomControlFactory, (ICustomControlFactory * factory), (override));
};

}  // namespace tavrik::testing
