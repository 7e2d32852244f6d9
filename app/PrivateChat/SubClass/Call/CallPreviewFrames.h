#pragma once

#include "kit/media/VideoCapture.h"

#include <QByteArray>
#include <atomic>

namespace kit {
class CallManager;
}

// Turns one planar 4:2:0 frame (luma, Cb, Cr) of width × height a quarter clockwise into
// dst (width·height·3/2 bytes); row x of the result is column x read from the bottom up.
void YUV420spRotate90(uchar* dst, const uchar* src, unsigned width, unsigned height);

// The capture queue's side of a video call: while the call is connected, each camera
// frame is copied out to planar 4:2:0, turned for sending and handed to the call
// service with its unturned size. The two buffers are the screen's own, made for the
// frame size and made again when a frame of another size comes.
class CallPreviewFrames {
public:
    // GUI thread: the call's connection, which frames are sent by.
    void setConnected(bool connected) { m_connected = connected; }
    bool isConnected() const { return m_connected; }
    void setCallManager(kit::CallManager* manager) { m_manager = manager; }

    // Capture queue: one frame.
    void handle(const kit::PixelBufferPtr& buffer);

    // The planar copy of the last frame sent (read once the queue is idle).
    QByteArray imageDataBuffer() const { return m_planar; }
    // Frees both buffers; only once the capture has stopped and its queue is idle.
    void release();

private:
    std::atomic<bool> m_connected{false};
    kit::CallManager* m_manager = nullptr;
    QByteArray m_planar;
    QByteArray m_rotated;
    int m_width = 0;
    int m_height = 0;
};
