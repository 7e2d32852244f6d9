# One test executable per folder of tests (tests/kit/core, tests/app/UserLogin, ...).
# Each test class registers itself with KT_TEST(ClassName); ctest gets one entry per
# class, so a failure names the class and classes run in parallel.
#
# A folder that holds a file named "ctest-wrapper" runs its classes through it (the
# credential store's tests need a private D-Bus session with a keyring).
# A folder holding a file named "no-sanitize" is left out of the sanitizer build.
# A folder holding a file named "link-webengine" uses the real browser engine (its
# module, loaded on demand) and defines KT_TEST_WEBENGINE for its sources and the shared main.
set(KT_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "TZ=Asia/Shanghai"
  "LANG=C.UTF-8"
  "KT_TEST=1"
  "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"
  "QT_LOGGING_RULES=qt.qpa.*=false"
  # The debug log on: tests read its lines, and those that check for secrets check it too.
  "KT_DEBUG_LOG=1"
  # Tests that check files of the source tree find it here, not next to the build folder.
  "KT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
if(KT_SANITIZE)
  list(APPEND KT_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

function(kt_add_test_folders root)
  file(GLOB_RECURSE test_files CONFIGURE_DEPENDS ${root}/*/tst_*.cpp)
  set(dirs "")
  foreach(f ${test_files})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  # The shared main, compiled once (and once more for the folders on the web engine).
  add_library(testmain OBJECT ${root}/support/TestMain.cpp)
  add_library(testmain_webengine OBJECT ${root}/support/TestMain.cpp)
  target_compile_definitions(testmain_webengine PRIVATE KT_TEST_WEBENGINE)
  foreach(main testmain testmain_webengine)
    target_link_libraries(${main} PRIVATE testsupport)
    set_target_properties(${main} PROPERTIES AUTOMOC OFF)
  endforeach()
  foreach(d ${dirs})
    if(KT_SANITIZE AND EXISTS ${d}/no-sanitize)
      continue()
    endif()
    file(RELATIVE_PATH rel ${root} ${d})
    string(REPLACE "/" "_" exe "tst_${rel}")
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE testsupport)
    if(EXISTS ${d}/link-webengine)
      target_compile_definitions(${exe} PRIVATE KT_TEST_WEBENGINE)
      target_sources(${exe} PRIVATE $<TARGET_OBJECTS:testmain_webengine>)
    else()
      target_sources(${exe} PRIVATE $<TARGET_OBJECTS:testmain>)
    endif()
    set(wrapper "")
    if(EXISTS ${d}/ctest-wrapper)
      set(wrapper sh ${d}/ctest-wrapper)
    endif()
    string(REPLACE "/" "." label "${rel}")
    foreach(src ${srcs})
      file(STRINGS ${src} regs REGEX "^KT_TEST\\([A-Za-z0-9_]+\\)")
      foreach(r ${regs})
        string(REGEX REPLACE "^KT_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${r}")
        add_test(NAME ${label}.${cls} COMMAND ${wrapper} $<TARGET_FILE:${exe}> -kt-class ${cls})
        set_tests_properties(${label}.${cls} PROPERTIES
          ENVIRONMENT "${KT_TEST_ENV}" LABELS "${label}" TIMEOUT 300)
      endforeach()
    endforeach()
  endforeach()
endfunction()
