# CPack post-build script: makes the zip again from the staged files, in
# sorted order, so its bytes depend on those files and SOURCE_DATE_EPOCH only.
#
# Why: CPack's archive generator adds the files in the order the file system
# lists the staging folder. On ext4 that is a hashed order seeded when the
# file system was made, so the same files can come out in another order on
# another machine, and CMake 3.25 has no setting for it. CMake's own archiver
# ("cmake -E tar", the same writer CPack uses) adds files in the order given.
# File times: that writer sets all of an entry's times to SOURCE_DATE_EPOCH;
# a zip's DOS time is local time, hence TZ=UTC. The builder's user and group
# ids still go into each entry (root with this project's scripts).
# CPack writes the checksum file after this script, from the zip made here.

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set: make the bundle with scripts/release.sh")
endif()
set(ENV{TZ} UTC)

file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${staged}
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not write ${package} in fixed order")
  endif()
endforeach()
