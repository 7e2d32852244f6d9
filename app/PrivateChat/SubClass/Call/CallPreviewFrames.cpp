/*
 * Takes a two-plane camera buffer through two member buffers: m_planar, without row padding and
 * with the chroma pairs split, then m_rotated, which goes to the call manager. The pixel buffer
 * stays locked from the first plane access until processPreviewData() returns, and each exit after
 * the lock releases it.
 */
#include "PrivateChat/SubClass/Call/CallPreviewFrames.h"

#include "kit/messaging/CallManager.h"

#include <cstring>

void YUV420spRotate90(uchar* dst, const uchar* src, unsigned width, unsigned height)
{
    const unsigned w = width, h = height;
    unsigned n = 0;
    // With w = 3, h = 2 and luma 0 1 2 / 3 4 5, this writes 3 0 4 1 5 2, in rows of h pixels. The
    // test is y-- > 0 because an unsigned y is never below zero.
    for (unsigned x = 0; x < w; ++x)
        for (unsigned y = h; y-- > 0;)
            dst[n++] = src[y * w + x];
    // At 352 x 288 the luma takes 101376 bytes and q is 25344, so Cr lies 25344 bytes after Cb in
    // both buffers; n continues from the luma loop and already points at dst's Cb.
    const unsigned q = w * h / 4;
    const unsigned halfW = w / 2, halfH = h / 2;
    const uchar* cb = src + w * h;
    for (unsigned x = 0; x < halfW; ++x)
        for (unsigned y = halfH; y-- > 0;) {
            dst[n] = cb[y * halfW + x];
            dst[n + q] = cb[q + y * halfW + x];
            ++n;
        }
}

void CallPreviewFrames::handle(const kit::PixelBufferPtr& buffer)
{
    if (!m_connected || !buffer || !m_manager)
        return;
    if (!buffer->lockBaseAddress())
        return;
    const int w = buffer->width(), h = buffer->height();
    const uchar* luma = buffer->baseAddressOfPlane(0);
    const uchar* chroma = buffer->baseAddressOfPlane(1);
    const int lumaRow = buffer->bytesPerRowOfPlane(0), chromaRow = buffer->bytesPerRowOfPlane(1);
    // A frame whose rows are shorter than its width would be read past its end.
    if (w <= 0 || h <= 0 || !luma || !chroma || lumaRow < w || chromaRow < 2 * (w / 2)) {
        buffer->unlockBaseAddress();
        return;
    }
    const qsizetype size = qsizetype(w) * h * 3 / 2;
    if (w != m_width || h != m_height || m_planar.size() != size) {
        m_planar = QByteArray(size, char(0));
        m_rotated = QByteArray(size, char(0));
        m_width = w;
        m_height = h;
    }
    auto* planar = reinterpret_cast<uchar*>(m_planar.data());
    // Copied row by row, since lumaRow may be larger than w and the padding must not reach the
    // planar copy.
    for (int y = 0; y < h; ++y)
        std::memcpy(planar + qsizetype(y) * w, luma + qsizetype(y) * lumaRow, size_t(w));
    uchar* cb = planar + qsizetype(w) * h;
    uchar* cr = cb + qsizetype(w) * h / 4;
    for (int y = 0; y < h / 2; ++y) {
        const uchar* pair = chroma + qsizetype(y) * chromaRow;
        for (int x = 0; x < w / 2; ++x) {
            *cb++ = pair[2 * x];
            *cr++ = pair[2 * x + 1];
        }
    }
    YUV420spRotate90(reinterpret_cast<uchar*>(m_rotated.data()), planar, unsigned(w), unsigned(h));
    m_manager->processPreviewData(m_rotated, w, h);
    buffer->unlockBaseAddress();
}

void CallPreviewFrames::release()
{
    m_planar = QByteArray();
    m_rotated = QByteArray();
    // A zero size never matches a valid frame, so a later handle() allocates both buffers again.
    m_width = m_height = 0;
}
