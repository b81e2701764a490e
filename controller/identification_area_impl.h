// The identification area of the frame: its three lines and two pictures, fitted to its height.
#pragma once

#include "tavrik/controller/identification_area.h"

#include "tavrik/model/internal_update_ui.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

class QLabel;
class QObject;
class QWidget;

namespace tavrik {

class CIdentificationArea : public IInternalUpdateUI, public IIdentificationArea {
public:
    CIdentificationArea();
    ~CIdentificationArea() override;

    // Creates the area from its dialog template as a child of `parent`; answers its window.
    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;
    int GetHeight() const;

    // IInternalUpdateUI: ignores every update.
    void UpdateUI(int kind, const QString& xml) override;
    // IIdentificationArea
    void SetFirstLine(const QString& text) override;
    void SetSecondLine(const QString& text) override;
    void SetThirdLine(const QString& text) override;
    void SetLeftImage(const QImage& image) override;
    void SetLeftImageFromResource(quint16 resourceId) override;
    void SetLeftImageFromFile(const QString& path) override;
    void SetRightImage(const QImage& image) override;
    void SetRightImageFromResource(quint16 resourceId) override;
    void SetRightImageFromFile(const QString& path) override;

    // Where SetLeftImageFromResource and SetRightImageFromResource look: the image at
    // kImageResourceRoot + the decimal id, when the component's Qt resources hold one.
    static constexpr const char* kImageResourceRoot = ":/tavrik/bitmaps/";
    // The size an image of `size` is shown at when the area allows `maxHeight` pixels:
    // unchanged up to that height, else shrunk to it in proportion (truncated).
    // Empty when nothing would be left to show.
    static QSize FitImageSize(const QSize& size, int maxHeight);

    // Read back for the frame's widget dump and the tests.
    int GetMaxImageHeight() const { return m_maxImageHeight; }
    QImage GetLeftImage() const { return m_leftImage; }
    QImage GetRightImage() const { return m_rightImage; }

private:
    enum class Side { Left, Right };

    QLabel* TextItem(int id) const;
    QLabel* Picture(Side side) const;
    // What a screen reader hears of a picture that shows an image.
    static QString PictureName(Side side);
    void SetLine(int id, const QString& text);
    void SetImage(Side side, const QImage& image);
    // A file that is refused or does not decode leaves the side without an image;
    // `clearOnFailure` false leaves the side as it was instead.
    void SetImageFromFile(Side side, const QString& path, bool clearOnFailure);
    void ShowImage(Side side, const QImage& fitted);
    void Layout();

    QPointer<QWidget> m_window;
    QPointer<QLabel> m_leftPicture;
    QPointer<QLabel> m_rightPicture;
    QPointer<QObject> m_resizeWatcher;
    QImage m_leftImage;
    QImage m_rightImage;
    int m_areaHeight = 0;
    int m_maxImageHeight = 0;
};

}  // namespace tavrik
