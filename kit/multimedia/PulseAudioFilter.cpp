// Without a PulseAudio server (a desktop without sound, a container, a CI machine) Qt
// Multimedia tells so on the terminal each time it looks for the sound devices, after
// every voice message recorded or played. Recording and playing then find no device and
// say so through the kit; the line itself tells the user nothing more, so it is dropped
// here, in the module that brings Qt Multimedia in. Every other message goes on to the
// handler that was there before.
#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler previousHandler = nullptr;

void dropNoSoundServer(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text == QLatin1String("PulseAudioService: pa_context_connect() failed"))
        return;
    previousHandler(type, context, text);
}

// Installed when the module is loaded, before Qt Multimedia first looks for a server.
const bool installed = [] {
    previousHandler = qInstallMessageHandler(dropNoSoundServer);
    return true;
}();

}  // namespace
