# CPack post-build script: makes the zip again from the staged files, in
# sorted order, so its bytes depend on those files and SOURCE_DATE_EPOCH only.
#
# Why: CPack's archive generator adds the files in the order the file system
# lists the staging folder. On ext4 that is a hashed order seeded when the
# file system was made, so the same files can come out in another order on
# another machine, and CMake 3.25 has no setting for it. CMake's own archiver
# ("cmake -E tar", the same writer CPack uses) adds files in the order given.
# File times: that writer sets all of an entry's times to SOURCE_DATE_EPOCH;
# a zip's DOS time is local time, hence TZ=UTC. The permissions are the ones
# install() gives, whatever the umask. The writer also puts the staged files'
# owner (the builder's user and group ids) into each entry, in the Info-ZIP
# Unix field (0x7875), and has no setting for it: those bytes are then set to
# 0 (root) in place, which changes nothing else (no checksum covers them).
# CPack writes the checksum file after this script, from the zip made here.

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set: make the bundle with scripts/release.sh")
endif()
set(ENV{TZ} UTC)

# The little-endian number of bytes at a byte position of a hex string.
function(_qorinspy_number hex position bytes out_var)
  set(value "")
  foreach(i RANGE 1 ${bytes})
    math(EXPR at "(${position} + ${bytes} - ${i}) * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND value "${byte}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# Appends to out_var the file positions of the owner ids in an extra field
# (hex, at file position base): "position;length" pairs.
function(_qorinspy_owner_ids extra base out_var)
  set(found ${${out_var}})
  string(LENGTH "${extra}" length)
  math(EXPR length "${length} / 2")
  set(at 0)
  while(at LESS length)
    _qorinspy_number("${extra}" ${at} 2 id)
    _qorinspy_number("${extra}" ${at}+2 2 size)
    math(EXPR data "${at} + 4")
    if(id EQUAL 30837)  # 0x7875: version, uid size, uid, gid size, gid
      math(EXPR uid_size_at "${data} + 1")
      _qorinspy_number("${extra}" ${uid_size_at} 1 uid_size)
      math(EXPR gid_size_at "${uid_size_at} + 1 + ${uid_size}")
      _qorinspy_number("${extra}" ${gid_size_at} 1 gid_size)
      math(EXPR uid_at "${base} + ${uid_size_at} + 1")
      math(EXPR gid_at "${base} + ${gid_size_at} + 1")
      list(APPEND found "${uid_at}:${uid_size}" "${gid_at}:${gid_size}")
    endif()
    math(EXPR at "${data} + ${size}")
  endwhile()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Sets every entry's owner ids to 0, in the central directory and in each
# entry's local header.
function(_qorinspy_zero_owners zip)
  file(SIZE "${zip}" size)
  math(EXPR end_record "${size} - 22")  # no archive comment
  file(READ "${zip}" tail OFFSET ${end_record} LIMIT 22 HEX)
  if(NOT tail MATCHES "^504b0506")
    message(FATAL_ERROR "${zip}: no end of central directory where expected")
  endif()
  _qorinspy_number("${tail}" 10 2 count)
  _qorinspy_number("${tail}" 12 4 directory_size)
  _qorinspy_number("${tail}" 16 4 directory_at)
  file(READ "${zip}" directory OFFSET ${directory_at} LIMIT ${directory_size} HEX)
  set(ids "")
  set(at 0)
  foreach(entry RANGE 1 ${count})
    _qorinspy_number("${directory}" ${at}+28 2 name_length)
    _qorinspy_number("${directory}" ${at}+30 2 extra_length)
    _qorinspy_number("${directory}" ${at}+32 2 comment_length)
    _qorinspy_number("${directory}" ${at}+42 4 local_at)
    math(EXPR extra_at "${at} + 46 + ${name_length}")
    math(EXPR hex_at "${extra_at} * 2")
    math(EXPR hex_length "${extra_length} * 2")
    string(SUBSTRING "${directory}" ${hex_at} ${hex_length} extra)
    math(EXPR base "${directory_at} + ${extra_at}")
    _qorinspy_owner_ids("${extra}" ${base} ids)

    file(READ "${zip}" local OFFSET ${local_at} LIMIT 30 HEX)
    _qorinspy_number("${local}" 26 2 local_name_length)
    _qorinspy_number("${local}" 28 2 local_extra_length)
    math(EXPR base "${local_at} + 30 + ${local_name_length}")
    if(local_extra_length GREATER 0)
      file(READ "${zip}" extra OFFSET ${base} LIMIT ${local_extra_length} HEX)
      _qorinspy_owner_ids("${extra}" ${base} ids)
    endif()
    math(EXPR at "${at} + 46 + ${name_length} + ${extra_length} + ${comment_length}")
  endforeach()
  foreach(id IN LISTS ids)
    string(REPLACE ":" ";" id "${id}")
    list(GET id 0 position)
    list(GET id 1 length)
    execute_process(COMMAND dd if=/dev/zero "of=${zip}" bs=1 seek=${position} count=${length} conv=notrunc status=none
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "could not set the owner ids in ${zip}")
    endif()
  endforeach()
endfunction()

# Each component's files are staged in a folder of its own, named for it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "QorinSPY-check-[^/]*$")
    set(component check)
  else()
    set(component program)
  endif()
  set(stage "${CPACK_TEMPORARY_DIRECTORY}/${component}")
  if(NOT IS_DIRECTORY "${stage}")
    message(FATAL_ERROR "no staged files for ${package} in ${stage}")
  endif()
  file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
  list(SORT staged)
  file(REMOVE "${package}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${staged}
    WORKING_DIRECTORY "${stage}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not write ${package} in fixed order")
  endif()
  _qorinspy_zero_owners("${package}")
endforeach()
