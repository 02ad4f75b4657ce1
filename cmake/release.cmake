# The release: version information and manifest in the exe, and the bundle
# QorinSPY-<version>-win64.zip made by CPack (scripts/release.sh runs it).
# Two builds of one commit give the same bytes: see the notes below and
# cmake/zip_in_fixed_order.cmake.

# --- Version information, from project()'s version only. ---
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(QORINSPY_VERSION_${part} 0)
  else()
    set(QORINSPY_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
set(QORINSPY_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(res/qorinspy_version.h.in ${QORINSPY_GENERATED_DIR}/qorinspy_version.h @ONLY)

# The program's resources (both builds of it) take the version header and the
# manifest; the resource compiler's output has no time stamp of its own.
# So do the check kit's.
foreach(resources res/qorinspy.rc res/check.rc)
  set_property(SOURCE ${resources} APPEND PROPERTY INCLUDE_DIRECTORIES ${QORINSPY_GENERATED_DIR})
  set_property(SOURCE ${resources} APPEND PROPERTY OBJECT_DEPENDS
    ${QORINSPY_GENERATED_DIR}/qorinspy_version.h ${CMAKE_CURRENT_SOURCE_DIR}/res/qorinspy.manifest)
endforeach()

if(MSVC)
  # The resource script embeds the manifest; the linker must not add its own.
  target_link_options(QorinSPY PRIVATE /MANIFEST:NO)
  target_link_options(QorinSPY_test PRIVATE /MANIFEST:NO)
else()
  # No link time in the PE header, so the same sources give the same bytes.
  target_link_options(QorinSPY PRIVATE -Wl,--no-insert-timestamp)
endif()

# Reads the fields back from the built exe under Wine.
if(QORINSPY_TESTS)
qorinspy_wine_test(version_info_wine_test 60 tests/release/version_info_wine_test.cpp)
target_include_directories(version_info_wine_test PRIVATE ${QORINSPY_GENERATED_DIR})
target_compile_definitions(version_info_wine_test PRIVATE QORINSPY_CMAKE_VERSION="${PROJECT_VERSION}")
target_link_libraries(version_info_wine_test PRIVATE version)
add_dependencies(version_info_wine_test QorinSPY)
endif()

# --- The bundle. ---
# What the bundle was built from, so that anyone can rebuild it with the same:
# scripts/release.sh gives the commit and the toolchain's package versions.
set(QORINSPY_COMMIT "unknown" CACHE STRING "commit the bundle is built from")
set(QORINSPY_TOOLCHAIN "unknown" CACHE STRING "the toolchain's package versions")
include(cmake/user_guide.cmake)
set(QORINSPY_USER_GUIDE ${CMAKE_BINARY_DIR}/release/README.txt)
qorinspy_write_user_guide(${CMAKE_CURRENT_SOURCE_DIR}/README.md ${QORINSPY_USER_GUIDE}
  "QorinSPY ${PROJECT_VERSION} — 焦点窗口跟踪检测" ${PROJECT_VERSION}
  "${QORINSPY_VERSION_MAJOR}.${QORINSPY_VERSION_MINOR}.${QORINSPY_VERSION_PATCH}.${QORINSPY_VERSION_TWEAK}"
  "构建 / Built from: commit ${QORINSPY_COMMIT}; toolchain: ${QORINSPY_TOOLCHAIN}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md LICENSE THIRD-PARTY-NOTICES.txt)

# Two bundles, each a component: the program ("program") and the check kit
# ("check"), which is put beside the program's exe to check it.
# The licence and the notices with CR LF line ends, for Notepad (see
# user_guide.cmake), under names Windows opens with it, in both.
foreach(pair "LICENSE;LICENSE.txt" "THIRD-PARTY-NOTICES.txt;THIRD-PARTY-NOTICES.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${from} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/release/${to} "${text}")
  install(FILES ${CMAKE_BINARY_DIR}/release/${to} DESTINATION . COMPONENT program)
  install(FILES ${CMAKE_BINARY_DIR}/release/${to} DESTINATION . COMPONENT check)
endforeach()

install(TARGETS QorinSPY RUNTIME DESTINATION . COMPONENT program)
install(FILES ${QORINSPY_USER_GUIDE} DESTINATION . COMPONENT program)
# The staff's reader page, in the trees that have it.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/reader)
  install(DIRECTORY reader/ DESTINATION reader COMPONENT program)
endif()
install(TARGETS QorinSPY-check RUNTIME DESTINATION . COMPONENT check)
# cpack installs only what the release script built: not the tests as well.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME QorinSPY)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)    # a zip for each component
set(CPACK_COMPONENTS_ALL program check)
set(CPACK_ARCHIVE_PROGRAM_FILE_NAME QorinSPY-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_CHECK_FILE_NAME QorinSPY-check-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)  # opening the zip shows its exe at once
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_CHECKSUM SHA256)         # <zip>.sha256 beside each zip
# File times come from SOURCE_DATE_EPOCH, which CPack's archive writer
# honours; the entry order it cannot fix, so this script rewrites the zip
# (see there why).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_in_fixed_order.cmake)
include(CPack)
