// Finds a component library (by ProgID through the registry store, or by path), loads it
// and creates its control object through the library's class factory, as any host does.
#pragma once

#include "tavrik/common/com.h"
#include "shell/frame_host.h"

#include <QString>

#include <functional>

namespace tavrik {

// The parameters component's ProgID.
inline constexpr char kParametersProgId[] = "Tavrik.ParametersCtrl";

class CFrameComponent : public IFrameControlSource {
public:
    // `component`: a ProgID, or a library path (anything containing '/' or ending in ".so"),
    // taken from the current folder when it is relative; empty means Tavrik.UICtrl.
    // Tavrik.UICtrl that is not registered is taken from the libTavrik.so in
    // `fallbackFolder`, Tavrik.ParametersCtrl from the libTavrikParameters.so there.
    CFrameComponent(const QString& component, const QString& fallbackFolder);
    // The library stays loaded: objects and widgets made by it may outlive this, and Qt
    // keeps pointers into it (meta-objects, resources) until the process ends.
    ~CFrameComponent() override = default;
    CFrameComponent(const CFrameComponent&) = delete;
    CFrameComponent& operator=(const CFrameComponent&) = delete;

    // Null with a one-line `error` that says where it looked.
    ComPtr<IUnknown> CreateControl(QString* error) override;
    // Called once the library is loaded, right before its control is made (the first thing
    // that asks for a font).
    void SetBeforeControl(std::function<void()> call) { m_beforeControl = std::move(call); }
    // Whether the library is found where CreateControl would look, and is a file it may load.
    bool Available(QString* reason) const override;
    // Whether the component named is the export component (its ProgIDs or its library),
    // whose widgets a script names by dialog item id.
    bool NamesExportComponent() const;
    // The library that was loaded (after CreateControl).
    QString ControlOrigin() const override { return m_libraryPath; }

private:
    bool Locate(QString* path, CLSID* clsid, QString* error) const;

    QString m_component;
    QString m_fallbackFolder;
    QString m_libraryPath;
    std::function<void()> m_beforeControl;
};

}  // namespace tavrik
