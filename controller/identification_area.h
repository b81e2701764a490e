// The white strip at the top of the frame: three text lines, the device picture on the
// left and the maker's logo on the right.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace tavrik {

class IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    virtual void SetFirstLine(const QString& text) = 0;   // item 108
    virtual void SetSecondLine(const QString& text) = 0;  // item 110
    virtual void SetThirdLine(const QString& text) = 0;   // item 109
    // A null image changes nothing; otherwise a copy, scaled to fit, is shown.
    virtual void SetLeftImage(const QImage& image) = 0;
    virtual void SetLeftImageFromResource(quint16 resourceId) = 0;
    virtual void SetLeftImageFromFile(const QString& path) = 0;
    virtual void SetRightImage(const QImage& image) = 0;
    virtual void SetRightImageFromResource(quint16 resourceId) = 0;
    virtual void SetRightImageFromFile(const QString& path) = 0;
};

}  // namespace tavrik
