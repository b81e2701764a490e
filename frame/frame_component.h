// Finds a component library (by ProgID through the registry store, or by path), loads it
// and creates its control object through the library's class factory, as any host does.
#pragma once

#include "common/com.h"

#include <QString>

namespace tavrik {

class CFrameComponent {
public:
    CFrameComponent() = default;
    // The library stays loaded: objects and widgets made by it may outlive this, and Qt
    // keeps pointers into it (meta-objects, resources) until the process ends.
    ~CFrameComponent() = default;
    CFrameComponent(const CFrameComponent&) = delete;
    CFrameComponent& operator=(const CFrameComponent&) = delete;

    // `component`: a ProgID, or a library path (anything containing '/' or ending in ".so");
    // empty means Tavrik.UICtrl. Tavrik.UICtrl that is not registered is taken from the
    // libTavrik.so in `fallbackFolder`. Null with a one-line `error` that says where it looked.
    ComPtr<IUnknown> CreateControl(const QString& component, const QString& fallbackFolder,
                                   QString* error);

    // The library that was loaded (after CreateControl).
    const QString& LibraryPath() const { return m_libraryPath; }

private:
    bool Locate(const QString& component, const QString& fallbackFolder, QString* path,
                CLSID* clsid, QString* error) const;

    QString m_libraryPath;
};

}  // namespace tavrik
