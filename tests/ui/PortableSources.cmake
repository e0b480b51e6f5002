# Fails when a file of the window outside ui/platform/ includes a POSIX system
# header: what differs between systems stays in the platform layer, so that the
# window builds on Windows as it is.
#   cmake -DFOLDER=<ui folder> -P PortableSources.cmake
file(GLOB_RECURSE sources RELATIVE ${FOLDER} ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(found "")
foreach(source IN LISTS sources)
    if(source MATCHES "^platform/")
        continue()
    endif()
    file(STRINGS ${FOLDER}/${source} lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|pwd|grp|dlfcn|termios|poll|spawn|syslog|sched|semaphore|sys/[a-z_]+)\\.h>")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND found "ui/${source}: ${line}")
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "POSIX headers outside ui/platform/:\n${text}")
endif()
message(STATUS "${FOLDER}: no POSIX header outside platform/")
