#include "kit/ui/Font.h"
#include "kit/ui/FontFace.h"
#include "support/TestRegistry.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <QTest>
#include <thread>

// The app font's face, opened on another thread, handed to the first request for it.
// FreeType is asked as Qt asks it: from a library of the asking thread, with Qt's
// setting for thin stems.
class TestFontFace : public QObject {
    Q_OBJECT

    FT_Library m_asking = nullptr;
    QByteArray m_file;
    int m_index = 0;

    // What a face draws for a character: the rendered coverage, row by row.
    static QByteArray drawn(FT_Face face, uint character, int pixels)
    {
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0 ||
            FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_TARGET_LIGHT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return {};
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        QByteArray rows = QByteArray::number(bitmap.width) + 'x' + QByteArray::number(bitmap.rows) + ':';
        for (unsigned y = 0; y < bitmap.rows; ++y)
            rows.append(reinterpret_cast<const char*>(bitmap.buffer + qptrdiff(y) * bitmap.pitch),
                        qsizetype(bitmap.width));
        return rows;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(FT_Init_FreeType(&m_asking), FT_Err_Ok);
        const FT_Bool noDarkening = 0;
        FT_Property_Set(m_asking, "cff", "no-stem-darkening", &noDarkening);

        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        QVERIFY(font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch);
        QVERIFY(FcPatternGetInteger(font, FC_INDEX, 0, &m_index) == FcResultMatch);
        m_file = reinterpret_cast<const char*>(file);
        FcPatternDestroy(font);
        FcPatternDestroy(pattern);
    }

    void theFaceOpenedAheadGoesToTheFirstRequestAndDrawsTheSame()
    {
        kit::FontFace::reserveMemory();
        std::thread fontThread([] { kit::FontFace::openAhead(kit::Font::familyName()); });
        fontThread.join();

        FT_Face handed = nullptr;
        QCOMPARE(FT_New_Face(m_asking, m_file.constData(), m_index, &handed), FT_Err_Ok);
        QVERIFY(kit::FontFace::handedOver());
        FT_Open_Args fromFile{};
        fromFile.flags = FT_OPEN_PATHNAME;
        fromFile.pathname = m_file.data();
        FT_Face opened = nullptr;
        QCOMPARE(FT_Open_Face(m_asking, &fromFile, m_index, &opened), FT_Err_Ok);
        QVERIFY(handed != opened);
        QCOMPARE(handed->num_glyphs, opened->num_glyphs);

        // Thin stems are darkened in both, as the asking library says, so every glyph
        // comes out as it would from a face the asking library opened.
        for (const uint character : {0x9996u, 0x9875u, 0x5F00u, uint('A'), uint('g')}) {
            for (const int pixels : {12, 15, 17, 25}) {
                const QByteArray expected = drawn(opened, character, pixels);
                QVERIFY(!expected.isEmpty());
                QCOMPARE(drawn(handed, character, pixels), expected);
            }
        }

        // The second request for the same face gets a face of its own.
        FT_Face again = nullptr;
        QCOMPARE(FT_New_Face(m_asking, m_file.constData(), m_index, &again), FT_Err_Ok);
        QVERIFY(again != handed);
        FT_Done_Face(again);
        FT_Done_Face(opened);
        FT_Done_Face(handed);
    }

    void aRequestForAnotherFaceOpensItAndWaitsForNothing()
    {
        // Once the face ahead is gone, requests are answered by FreeType.
        FT_Face other = nullptr;
        QCOMPARE(FT_New_Face(m_asking, m_file.constData(), m_index + 1, &other), FT_Err_Ok);
        QCOMPARE(other->face_index & 0xFFFF, FT_Long(m_index + 1));
        FT_Done_Face(other);
        QCOMPARE(FT_New_Face(m_asking, "/no/such/font.otf", 0, &other), FT_Err_Cannot_Open_Resource);
    }

    void cleanupTestCase() { FT_Done_FreeType(m_asking); }
};

KT_TEST(TestFontFace)
#include "tst_FontFace.moc"
