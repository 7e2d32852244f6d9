# Precompiled headers. Qt's own headers are most of what each source costs to compile
# (a small test file reads 170,000 lines of them), so the Qt headers that most sources
# use are compiled once per tree: one header for the kit and the app, one more (with
# QtTest) for the tests and everything else on the test support library. Only Qt and
# standard headers go in, never the project's own, which change every day.
#
# A precompiled header makes a missing #include compile; configure with -DKT_PCH=OFF to
# check that every source still includes what it uses.
# Off by default: gcc's precompiled header differs byte for byte between two build folders,
# so with it on ccache shares no object between clones (CI builds a fresh clone each run),
# which costs more than the header saves.
option(KT_PCH "Precompile Qt's headers" OFF)

set(KT_PCH_WIDGETS
  <functional> <memory> <vector> <algorithm>
  <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QSet> <QVariant> <QPointer> <QUrl>
  <QByteArray> <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument> <QDateTime> <QEvent>
  <QWidget> <QPainter> <QPainterPath> <QImage> <QColor> <QFont> <QTextLayout>)
set(KT_PCH_TESTS ${KT_PCH_WIDGETS} <QTest> <QTemporaryDir>)

if(KT_PCH AND CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # ccache hashes the precompiled header through the preprocessor's output only with this.
  add_compile_options(-fpch-preprocess)
endif()

# The target compiles its own precompiled header from the given list.
function(kt_precompile target)
  if(KT_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The targets use the precompiled header of `from`: their compile definitions and options
# match its, so one header serves them all (the compiler says "not using" otherwise).
function(kt_reuse_precompiled from)
  if(KT_PCH)
    foreach(target ${ARGN})
      target_precompile_headers(${target} REUSE_FROM ${from})
    endforeach()
  endif()
endfunction()
