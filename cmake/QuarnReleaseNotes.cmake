# The release history (CHANGELOG.md) and the license (LICENSE) in the forms Debian installs
# beside each package: a changelog.Debian.gz and a machine-readable copyright file. Also the
# time of the release, for reproducible packages.

# Sets `out` to the days since 1970-01-01 of the date `year`-`month`-`day` (proleptic
# Gregorian calendar).
function(quarn_days_since_epoch year month day out)
  math(EXPR month "${month}")  # leading zeros
  math(EXPR day "${day}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# Sets `out` to the date of `days` since the epoch as RFC 5322 gives it, at midnight UTC.
function(quarn_rfc5322_date year month day days out)
  set(weekdays Thu Fri Sat Sun Mon Tue Wed)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR weekday "${days} % 7")
  math(EXPR month "${month} - 1")
  list(GET weekdays ${weekday} weekday)
  list(GET months ${month} month)
  set(${out} "${weekday}, ${day} ${month} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Appends to `text` the words of `item` wrapped to 80 columns: "  * " before the first line,
# four spaces before the others, as in a Debian changelog.
function(quarn_append_changelog_item text item)
  set(indent "  * ")
  string(REGEX REPLACE "[ \n]+" " " rest "${item}")
  string(LENGTH "${rest}" length)
  while(length GREATER 76)
    string(SUBSTRING "${rest}" 0 77 head)
    string(FIND "${head}" " " cut REVERSE)
    if(cut LESS_EQUAL 0)  # a word longer than the line
      string(FIND "${rest}" " " cut)
      if(cut EQUAL -1)
        break()
      endif()
    endif()
    string(SUBSTRING "${rest}" 0 ${cut} line)
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${rest}" ${cut} -1 rest)
    string(APPEND ${text} "${indent}${line}\n")
    set(indent "    ")
    string(LENGTH "${rest}" length)
  endwhile()
  set(${text} "${${text}}${indent}${rest}\n" PARENT_SCOPE)
endfunction()

# Sets `out` to the lines of file `source`. Semicolons and square brackets, which CMake lists
# treat apart, stand as control characters until quarn_restore_text.
function(quarn_read_lines source out)
  file(READ ${source} text)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(quarn_restore_text text)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE "${semicolon}" ";" ${text} "${${text}}")
  string(REPLACE "${open}" "[" ${text} "${${text}}")
  string(REPLACE "${close}" "]" ${text} "${${text}}")
  set(${text} "${${text}}" PARENT_SCOPE)
endfunction()

# Reads CHANGELOG.md: its releases ("## VERSION (YYYY-MM-DD)") with their "- " items.
# Writes the Debian changelog of package revision `revision` to `out` and sets
# QUARN_RELEASE_EPOCH to the time of the newest release. Fails when the newest release is not
# the project's version, so that the packages never carry a history behind them.
function(quarn_debian_changelog source revision maintainer out)
  quarn_read_lines(${source} lines)
  set(changelog "")
  set(item "")
  set(newest "")
  list(APPEND lines "")  # ends the last item
  foreach(line IN LISTS lines)
    # An item runs from its "- " to the first line that does not continue it.
    if(NOT item STREQUAL "" AND NOT line MATCHES "^  +[^ ]")
      quarn_append_changelog_item(changelog "${item}")
      set(item "")
    endif()
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(month ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_4})
      quarn_days_since_epoch(${year} ${month} ${day} days)
      if(newest STREQUAL "")
        set(newest ${version})
        math(EXPR epoch "${days} * 86400")
      else()
        string(APPEND changelog "${trailer}\n")
      endif()
      quarn_rfc5322_date(${year} ${month} ${day} ${days} date)
      set(trailer "\n -- ${maintainer}  ${date}\n")
      string(APPEND changelog "${PROJECT_NAME} (${version}-${revision}) unstable; urgency=medium\n\n")
    elseif(line MATCHES "^- (.*)")
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.*)" AND NOT item STREQUAL "")
      string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The newest release in ${source} is '${newest}', the project's version "
      "${PROJECT_VERSION}: add the release to it.")
  endif()
  set(changelog "${changelog}${trailer}")
  quarn_restore_text(changelog)
  file(WRITE ${out} "${changelog}")
  set(QUARN_RELEASE_EPOCH ${epoch} PARENT_SCOPE)
endfunction()

# Writes the license file `source` as a Debian copyright file in the machine-readable format
# to `out`: its copyright line, and its text as the license paragraph.
function(quarn_debian_copyright source out)
  quarn_read_lines(${source} lines)
  set(holder "")
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Copyright \\(c\\) (.*)")
      set(holder "${CMAKE_MATCH_1}")
    elseif(NOT holder STREQUAL "")
      if(line STREQUAL "")
        string(APPEND text "\n .")
      else()
        string(APPEND text "\n ${line}")
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "^\n \\.\n" "\n" text "${text}")
  string(REGEX REPLACE "(\n \\.)+$" "" text "${text}")
  quarn_restore_text(text)
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat${text}\n")
endfunction()

# Compresses `file` to `file`.gz as Debian wants it: best compression, no name or time stored.
function(quarn_gzip file)
  find_program(QUARN_GZIP gzip REQUIRED)
  execute_process(COMMAND ${QUARN_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Writes text file `source` to `out` with CRLF line ends, as Windows programs expect them;
# with BOM, after a UTF-8 byte order mark, by which Notepad knows the encoding.
function(quarn_windows_text source out)
  cmake_parse_arguments(ARG "BOM" "" "" ${ARGN})
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  if(ARG_BOM)
    string(ASCII 239 187 191 bom)
    string(PREPEND text "${bom}")
  endif()
  file(WRITE ${out} "${text}")
endfunction()
