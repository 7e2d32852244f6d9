// A minute of voice through the converter both ways: a recording becomes an AMR file
// after every stop, and an AMR file becomes its WAV twin before its first play.
// Reported as times real time (budget: at least 50×).
#include "BenchMain.h"
#include "External/VoiceConvert/EMVoiceConverter.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int kRate = 8000;
constexpr double kSeconds = 60;

// Speech-like: a voiced buzz whose pitch glides, shaped by two moving formants and
// cut into syllables with short pauses, plus a little noise.
QByteArray speechLikeWav()
{
    const int samples = int(kRate * kSeconds);
    QByteArray wav(44 + samples * 2, '\0');
    char* p = wav.data();
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + samples * 2, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint32>(kRate, p + 24);
    qToLittleEndian<quint32>(kRate * 2, p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(samples * 2, p + 40);
    double phase = 0;
    quint32 noise = 12345;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / kRate;
        const double pitch = 120 + 40 * std::sin(2 * M_PI * 0.7 * t);
        phase += 2 * M_PI * pitch / kRate;
        const double f1 = 500 + 300 * std::sin(2 * M_PI * 3.1 * t);
        const double f2 = 1500 + 700 * std::sin(2 * M_PI * 2.3 * t);
        const double voiced =
            std::sin(phase) + 0.6 * std::sin(f1 / pitch * phase) + 0.3 * std::sin(f2 / pitch * phase);
        const double syllable = std::max(0.0, std::sin(2 * M_PI * 2.5 * t));
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.05;
        const double s = 0.3 * syllable * voiced + hiss;
        qToLittleEndian<qint16>(qint16(std::lround(std::clamp(s, -1.0, 1.0) * 32767)), p + 44 + 2 * i);
    }
    return wav;
}

void BM_VoiceWavToAmrAndBack(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("speech.wav");
    const QString amr = dir.filePath("speech.amr");
    const QString twin = dir.filePath("twin.wav");
    {
        QFile f(wav);
        if (!f.open(QIODevice::WriteOnly) || f.write(speechLikeWav()) < 0) {
            state.SkipWithError("cannot write the input");
            return;
        }
    }
    for (auto _ : state) {
        if (EMVoiceConverter::wavToAmr(wav, amr) != 0 || EMVoiceConverter::amrToWav(amr, twin) != 0) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    // Seconds of voice per second of work.
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceWavToAmrAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runCoreBenchmarks(argc, argv); }
