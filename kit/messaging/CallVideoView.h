#pragma once

#include "kit/ui/View.h"

#include <QString>
#include <QVariantMap>

// The messaging library's video view: it draws the peer's video of the call session it
// is given to, and names what the camera capture should deliver for sending (its preset
// and its frames' format). No call media reaches this machine, so it stays dark.
namespace kit {

class CallVideoView : public View {
    Q_OBJECT
public:
    explicit CallVideoView(const QRectF& frame, QWidget* parent = nullptr);

    QString sessionPreset() const { return m_preset; }
    void setSessionPreset(const QString& preset) { m_preset = preset; }
    // The capture output's video settings: 4:2:0 bi-planar, video range.
    QVariantMap outputSettings() const;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    QString m_preset;
};

}  // namespace kit
