# The Windows build (cross-built with mingw-w64, see tools/windows/): the executable's resources, and the program
# folder that `cmake --install` makes, with everything the program needs beside it.

enable_language(RC)

find_package(ICU REQUIRED COMPONENTS uc i18n data)
string(REGEX MATCH "^[0-9]+" XL_ICU_MAJOR "${ICU_VERSION}")
get_filename_component(XL_ICU_BIN ${ICU_INCLUDE_DIR}/../bin ABSOLUTE)

# Every executable in one folder, so that the tests find the stand-in font beside them as the program does.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

set(XL_WIN_FONT_FILE NotoSansMonoCJKtc-Regular.otf)
set(XL_WIN_FONT ${CMAKE_BINARY_DIR}/bin/fonts/${XL_WIN_FONT_FILE})
set(XL_WIN_ICON ${CMAKE_BINARY_DIR}/generated/xelorvan.ico)

# Qt's Chinese texts beside the tests too, where the program finds them beside itself.
configure_file(${XL_QTBASE_ZH_TW} ${CMAKE_BINARY_DIR}/bin/translations/qtbase_zh_TW.qm COPYONLY)

# The icon is drawn from our SVG by a small tool built for the build machine with the host's Qt.
include(ExternalProject)
ExternalProject_Add(xl_svg_to_ico
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/windows/svg_to_ico
  BINARY_DIR ${CMAKE_BINARY_DIR}/host/svg_to_ico
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host/svg_to_ico/svg_to_ico)

# The list face's stand-in, cut to the characters of code page 950, which is all a list line can hold.
find_file(XL_NOTO_SANS_CJK NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH REQUIRED)
find_program(XL_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${XL_WIN_FONT}
  COMMAND ${XL_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/windows/subset-font.py ${XL_NOTO_SANS_CJK} ${XL_WIN_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/windows/subset-font.py
  COMMENT "Cutting Noto Sans Mono CJK TC to code page 950")
add_custom_target(xl_windows_font ALL DEPENDS ${XL_WIN_FONT})

# xl_windows_program(<target>): a window program with the version resource and the icon, and the program folder.
function(xl_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  # In the folder of the target: Ninja knows a generated file only where its rule is.
  add_custom_command(OUTPUT ${XL_WIN_ICON}
    COMMAND ${CMAKE_BINARY_DIR}/host/svg_to_ico/svg_to_ico ${CMAKE_SOURCE_DIR}/resources/app/xelorvan.svg ${XL_WIN_ICON}
    DEPENDS xl_svg_to_ico ${CMAKE_SOURCE_DIR}/resources/app/xelorvan.svg
    COMMENT "Drawing the program icon")
  set(rc ${CMAKE_BINARY_DIR}/generated/xelorvan.rc)
  string(REPLACE "." "," XL_VERSION_COMMAS "${PROJECT_VERSION}.0.0")
  configure_file(${CMAKE_SOURCE_DIR}/resources/app/xelorvan.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${XL_WIN_ICON})
  add_dependencies(${target} xl_windows_font)
  xl_windows_deploy()
endfunction()

# What goes beside the executable: Qt's libraries and plug-ins, ICU, the compiler's runtime, the stand-in font,
# the licences.
function(xl_windows_deploy)
  foreach(module Core Gui Widgets PrintSupport Network Svg Charts)
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  endforeach()
  foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin imageformats:QSvgPlugin
                 iconengines:QSvgIconPlugin tls:QSchannelBackendPlugin)
    string(REPLACE ":" ";" pair ${plugin})
    list(GET pair 0 folder)
    list(GET pair 1 name)
    install(FILES $<TARGET_FILE:Qt6::${name}> DESTINATION ${folder})
  endforeach()

  # ICU's libraries (Qt's code page 950 converter), from the bin folder beside ICU's headers.
  foreach(icu uc in dt)
    set(dll ${XL_ICU_BIN}/icu${icu}${XL_ICU_MAJOR}.dll)
    if(NOT EXISTS ${dll})
      message(FATAL_ERROR "${dll} is missing")
    endif()
    install(FILES ${dll} DESTINATION .)
  endforeach()

  # The runtime of the compiler: C++ library, libgcc (SEH unwinding) and the posix threads.
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler does not know where ${dll} is")
    endif()
    install(FILES ${path} DESTINATION .)
  endforeach()

  install(FILES ${XL_WIN_FONT} DESTINATION fonts)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${CMAKE_BINARY_DIR}/generated/THIRD-PARTY-NOTICES.txt DESTINATION .)
  xl_windows_notices(${CMAKE_BINARY_DIR}/generated/THIRD-PARTY-NOTICES.txt)
endfunction()

# The notices of what the program folder holds from others, from the copyright files of Debian's packages of the
# same sources, with the full texts of the licences that those files only name.
function(xl_windows_notices out)
  set(text "Xe Lorvan for Windows contains the following software of others. Each part keeps its own licence;\n"
           "the program as a whole is distributed under the GNU General Public License, version 3 or later\n"
           "(LICENSE.txt).\n")
  set(parts
    "Qt ${Qt6_VERSION} (Qt Core, Gui, Widgets, Print Support, Network, Svg, Charts and the plug-ins in platforms, styles, imageformats, iconengines and tls), https://www.qt.io/|libqt6core6|libqt6svg6|libqt6charts6"
    "Qt's translations into Traditional Chinese (translations/qtbase_zh_TW.qm), https://www.qt.io/|qt6-translations-l10n"
    "ICU ${XL_ICU_MAJOR} (International Components for Unicode: the icu*.dll files), https://icu.unicode.org/|libicu${XL_ICU_MAJOR}"
    "libsodium (linked into XeLorvan.exe), https://libsodium.org/|libsodium23"
    "Noto Sans Mono CJK TC (fonts/${XL_WIN_FONT_FILE}, cut to the characters of code page 950), https://github.com/notofonts/noto-cjk|fonts-noto-cjk"
    "The GCC runtime libraries (libstdc++-6.dll, libgcc_s_seh-1.dll) and the MinGW-w64 runtime with winpthreads (libwinpthread-1.dll), https://www.mingw-w64.org/|gcc-mingw-w64-base|mingw-w64-x86-64-dev")
  foreach(part IN LISTS parts)
    string(REPLACE "|" ";" fields "${part}")
    list(POP_FRONT fields title)
    string(APPEND text "\n\n==============================================================================\n${title}\n"
                       "==============================================================================\n")
    foreach(package IN LISTS fields)
      set(copyright /usr/share/doc/${package}/copyright)
      if(NOT EXISTS ${copyright})
        message(FATAL_ERROR "${copyright} is missing: install the Debian package ${package}")
      endif()
      file(READ ${copyright} body)
      string(APPEND text "\n-- From Debian's package ${package} --\n\n${body}")
    endforeach()
  endforeach()
  # Debian's copyright file of ICU sums its licence up; tools/windows/build puts ICU's own beside its libraries.
  if(EXISTS ${XL_ICU_BIN}/../LICENSE)
    file(READ ${XL_ICU_BIN}/../LICENSE body)
    string(APPEND text "\n\n==============================================================================\n"
                       "ICU's own licence file\n"
                       "==============================================================================\n\n${body}")
  endif()
  # The copyright files name these licences without their text.
  foreach(licence LGPL-3 LGPL-2.1 GPL-2 Apache-2.0)
    file(READ /usr/share/common-licenses/${licence} body)
    string(APPEND text "\n\n==============================================================================\n"
                       "The licence named ${licence} above\n"
                       "==============================================================================\n\n${body}")
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endfunction()
