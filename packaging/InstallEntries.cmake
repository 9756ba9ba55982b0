# Run by `cmake --install`: the PATH link and the desktop entries for the prefix of
# this installation. The variables come from packaging/CMakeLists.txt.

# A path as the desktop entry's Exec key wants it: quoted when it holds characters
# that the key reserves.
function(oskavel_exec_path path out)
  if(path MATCHES "[ \t\"'\\\\$`<>~|&;*?#()]")
    string(REPLACE "\\" "\\\\\\\\" path "${path}")
    string(REPLACE "\"" "\\\\\"" path "${path}")
    string(REPLACE "`" "\\\\`" path "${path}")
    string(REPLACE "$" "\\\\$" path "${path}")
    set(path "\"${path}\"")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The XDG autostart folder for this prefix: the user's own for a prefix in the home
# folder, the system's for /usr and /usr/local, else one inside the prefix.
function(oskavel_autostart_dir out)
  set(in_home FALSE)
  if(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "/")
    string(FIND "${CMAKE_INSTALL_PREFIX}/" "$ENV{HOME}/" at)
    if(at EQUAL 0)
      set(in_home TRUE)
    endif()
  endif()
  if(OSKAVEL_AUTOSTART_DIR)
    if(IS_ABSOLUTE "${OSKAVEL_AUTOSTART_DIR}")
      set(dir "${OSKAVEL_AUTOSTART_DIR}")
    else()
      set(dir "${CMAKE_INSTALL_PREFIX}/${OSKAVEL_AUTOSTART_DIR}")
    endif()
  elseif(in_home)
    if(DEFINED ENV{XDG_CONFIG_HOME} AND IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
      set(dir "$ENV{XDG_CONFIG_HOME}/autostart")
    else()
      set(dir "$ENV{HOME}/.config/autostart")
    endif()
  elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(dir "/etc/xdg/autostart")
  else()
    set(dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

if(NOT OSKAVEL_HAS_BINARY)
  return()
endif()

set(bin_dir "${CMAKE_INSTALL_PREFIX}/${OSKAVEL_BIN_DIR}")
set(binary "${bin_dir}/oskavel")

# <prefix>/bin/oskavel links into the application folder, relatively, so that the
# link holds under DESTDIR and after the updater has replaced the folder.
file(RELATIVE_PATH target "${bin_dir}" "${CMAKE_INSTALL_PREFIX}/${OSKAVEL_APP_FOLDER}/oskavel")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin_dir}")
file(REMOVE "$ENV{DESTDIR}${binary}")
message(STATUS "Installing: $ENV{DESTDIR}${binary} -> ${target}")
file(CREATE_LINK "${target}" "$ENV{DESTDIR}${binary}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${binary}")

oskavel_exec_path("${binary}" OSKAVEL_EXEC)
# One staging folder per destination, so installations into two prefixes at once do
# not write the same files.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(OSKAVEL_STAGING_DIR "${OSKAVEL_STAGING_DIR}/${destination}")
file(MAKE_DIRECTORY "${OSKAVEL_STAGING_DIR}")
configure_file("${OSKAVEL_PACKAGING_DIR}/${OSKAVEL_APP_ID}.desktop.in"
  "${OSKAVEL_STAGING_DIR}/applications/${OSKAVEL_APP_ID}.desktop" @ONLY)
configure_file("${OSKAVEL_PACKAGING_DIR}/${OSKAVEL_APP_ID}.autostart.desktop.in"
  "${OSKAVEL_STAGING_DIR}/autostart/${OSKAVEL_APP_ID}.desktop" @ONLY)

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${OSKAVEL_DATA_DIR}/applications" TYPE FILE
  FILES "${OSKAVEL_STAGING_DIR}/applications/${OSKAVEL_APP_ID}.desktop")
oskavel_autostart_dir(autostart)
file(INSTALL DESTINATION "${autostart}" TYPE FILE
  FILES "${OSKAVEL_STAGING_DIR}/autostart/${OSKAVEL_APP_ID}.desktop")
