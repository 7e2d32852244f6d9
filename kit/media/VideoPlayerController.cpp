/*
 * Builds a plain black screen with a centred message and a closing button, all in viewDidLoad().
 * The path kept by the constructor serves only to show the file's name; the file itself is not
 * opened.
 */
#include "VideoPlayerController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

#include <QFileInfo>

namespace kit {

VideoPlayerController::VideoPlayerController(const QString& filePath, QObject* parent)
    : ViewController(parent), m_filePath(filePath)
{
}

void VideoPlayerController::viewDidLoad()
{
    View* root = view();
    root->setBackgroundColor(Qt::black);
    const QRectF bounds = root->bounds();
    m_message = new Label(QRectF(20, bounds.height() / 2 - 40, bounds.width() - 40, 80));
    m_message->setNumberOfLines(0);
    m_message->setTextAlignment(TextAlignment::Center);
    m_message->setTextColor(Qt::white);
    m_message->setText(QStringLiteral("无法播放视频\n%1").arg(QFileInfo(m_filePath).fileName()));
    root->addSubview(m_message);
    // Leaves a gap of 10 at the right edge: in a view 320 wide the button spans 250 to 310.
    m_done = new Button(QRectF(bounds.width() - 70, 24, 60, 32));
    m_done->setTitle(QStringLiteral("完成"));
    m_done->setTitleColor(Qt::white);
    m_done->addAction(
        this, [this](Control*) { dismissViewControllerAnimated(true); }, ControlEventTouchUpInside);
    root->addSubview(m_done);
}

}  // namespace kit
