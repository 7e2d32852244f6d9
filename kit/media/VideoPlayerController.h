#pragma once

#include "kit/ui/ViewController.h"

#include <QString>

namespace kit {

class Button;
class Label;

// A full-screen player of a local video file, presented modally and closed by its own
// "完成" control. No video decoder is wired in on the desktop: the screen names the file
// and says it cannot be played here.
class VideoPlayerController : public ViewController {
    Q_OBJECT
public:
    explicit VideoPlayerController(const QString& filePath, QObject* parent = nullptr);
    QString className() const override { return QStringLiteral("MPMoviePlayerViewController"); }

    QString filePath() const { return m_filePath; }
    Button* doneButton() const { return m_done; }
    Label* messageLabel() const { return m_message; }

    void viewDidLoad() override;

private:
    QString m_filePath;
    Button* m_done = nullptr;
    Label* m_message = nullptr;
};

}  // namespace kit
