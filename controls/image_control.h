// A picture from a file or from the component's own pictures, at its own size or stretched
// to a given one, that may hand an action id to the edit model when clicked. It has no
// indicator. A picture that does not load at creation leaves no control at all; one that does
// not load at an update leaves the picture shown before.
//
// A path that starts with '/' is used as it is; any other is taken from the folder of the
// component's module (the program's, when the library is linked into one).
#pragma once

#include "tavrik/controls/fdt_control_base.h"

#include <QImage>
#include <QPointer>

#include <optional>

namespace tavrik {

class CImageWindow;

class CFdtImageControl : public CFdtControlBase {
public:
    CFdtImageControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtImageControl() override;

    // IFdtControl
    // Loads the picture first; without one no window is made.
    void Create() override;
    void Destroy() override;
    // A part of the picture window's accessible name: a picture shows no text.
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    // Errors end the update where they arise, silently.
    void Update(const XmlNode& controlData) override;

    // An empty path switches to the picture by number.
    void SetImagePath(const QString& path);
    // The low 16 bits name the picture; switches from the file to it.
    void SetResourceId(quint32 number);
    // A width or height of 0 means the picture's own size.
    void SetSize(int width, int height);
    // False when the picture does not load; the earlier picture then stays.
    bool LoadPicture();
    bool HasPicture() const { return !m_picture.isNull(); }

    // A left click over the picture; true when it raised an action event.
    bool OnClicked();

    // An image with an action id is a button: a stop of the keyboard focus that Space and
    // Enter click.
    void SetActionId(int actionId);
    int GetActionId() const { return m_actionId; }
    QString GetImagePath() const { return m_imagePath; }
    quint32 GetResourceId() const { return m_resourceId; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsNativeSize() const { return m_useNativeSize; }
    bool IsFromFile() const { return m_fromFile; }
    QImage Picture() const { return m_picture; }
    QWidget* Window() const;

    // The folder relative paths are taken from; std::nullopt restores the module's.
    static void SetModuleDirectoryForTest(std::optional<QString> directory);

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    // The window is enabled exactly when IsEditable().
    void SetInputEditable(bool editable) override;
    void NameWindows() override;

private:
    void ShowPicture();
    // A screen reader hears the picture by its tooltip, else its label, never by its tag,
    // which names it for the DTM alone; a picture that does nothing and of which nothing is
    // said is hidden from it.
    void NameWindow();

    QString m_imagePath;
    quint32 m_resourceId = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_useNativeSize = true;
    bool m_fromFile = true;
    int m_actionId = -1;
    QImage m_picture;
    QString m_label;
    QPointer<CImageWindow> m_window;
};

}  // namespace tavrik
