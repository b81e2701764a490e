#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace tavrik {

/// The white strip at the top of the frame: three text lines, the device picture on the
/// left and the maker's logo on the right.
/// The frame owns it (IUIController::GetIdentificationArea); the DTM link fills the first two
/// lines from the DTM information, the edit model the rest.
class TAVRIK_UI_EXPORT IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    /// The three text lines: the DTM's name (item 108), its device description (item 110)
    /// and a third line of the edit model's (item 109).
    ///@{
    virtual void SetFirstLine(const QString& text) = 0;   // item 108
    virtual void SetSecondLine(const QString& text) = 0;  // item 110
    virtual void SetThirdLine(const QString& text) = 0;   // item 109
    ///@}
    /// The device picture on the left and the maker's logo on the right: from an image, from
    /// the library's own picture resources or from a picture file (read as files from outside
    /// are). A null image or an id that finds nothing changes nothing; a file that cannot be
    /// read clears the place; otherwise a copy, scaled to fit, is shown.
    ///@{
    virtual void SetLeftImage(const QImage& image) = 0;
    virtual void SetLeftImageFromResource(quint16 resourceId) = 0;
    virtual void SetLeftImageFromFile(const QString& path) = 0;
    virtual void SetRightImage(const QImage& image) = 0;
    virtual void SetRightImageFromResource(quint16 resourceId) = 0;
    virtual void SetRightImageFromFile(const QString& path) = 0;
    ///@}
};

}  // namespace tavrik
