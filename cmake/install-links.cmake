# Run by `cmake --install`: the links that make the installed program folder
# work as the build's does, the menu entry, then the desktop's caches. Every
# file written here is recorded in install_manifest.txt, so that the
# uninstall removes it too.
set(_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_folder "${_prefix}/lib/clipmill")

function(_clipmill_record file)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

function(_clipmill_link target link)
  file(REMOVE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  _clipmill_record("${link}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
  message(STATUS "Installing: ${link} -> ${target}")
endfunction()

file(MAKE_DIRECTORY "${_folder}/bin" "${_prefix}/bin")
_clipmill_link("${CLIPMILL_FFMPEG}" "${_folder}/bin/ffmpeg")
_clipmill_link("${CLIPMILL_FFPROBE}" "${_folder}/bin/ffprobe")
_clipmill_link("../lib/clipmill/clipmill" "${_prefix}/bin/clipmill")
if(EXISTS "${_folder}/clipmill-batch")
  _clipmill_link("../lib/clipmill/clipmill-batch" "${_prefix}/bin/clipmill-batch")
endif()

# The menu entry names the launcher by its full path: a per-user bin folder
# is often not on the PATH that the desktop hands to the programs it starts.
# Inside double quotes the entry would need its own escapes for these few
# characters; a prefix holding one keeps the plain name.
set(_launcher "${CMAKE_INSTALL_PREFIX}/bin/clipmill")
file(READ "${CLIPMILL_DESKTOP_ENTRY}" _entry)
if(_launcher MATCHES "[\"`$%\\\\]")
  message(WARNING "The menu entry starts `clipmill` from the PATH: ${_launcher} cannot be written into it.")
else()
  set(_command "${_launcher}")
  if(NOT _launcher MATCHES "^[A-Za-z0-9/._+-]+$")
    set(_command "\"${_launcher}\"")
  endif()
  string(REPLACE "\nExec=clipmill " "\nExec=${_command} " _entry "${_entry}")
  string(REPLACE "\nTryExec=clipmill\n" "\nTryExec=${_launcher}\n" _entry "${_entry}")
endif()
set(_desktop "${_prefix}/share/applications/clipmill.desktop")
message(STATUS "Installing: ${_desktop}")
file(WRITE "${_desktop}" "${_entry}")
_clipmill_record("${_desktop}")

# A package leaves the caches to the system's triggers.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(_update_desktop update-desktop-database)
if(_update_desktop)
  execute_process(COMMAND "${_update_desktop}" -q "${_prefix}/share/applications")
endif()
find_program(_update_mime update-mime-database)
if(_update_mime)
  execute_process(COMMAND "${_update_mime}" "${_prefix}/share/mime" OUTPUT_QUIET)
endif()
find_program(_update_icons gtk-update-icon-cache)
if(_update_icons)
  execute_process(COMMAND "${_update_icons}" -q -t "${_prefix}/share/icons/hicolor" ERROR_QUIET)
endif()
