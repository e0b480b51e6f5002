# Writes the manual page of a command from its --help, so that the two never
# differ: the help as the command prints it, in DESCRIPTION, and for a command
# with subcommands the --help of each in COMMANDS. Run at build time:
#
#   cmake -DPROGRAM=<built command> -DNAME=<name> -DSUMMARY=<one line>
#         -DVERSION=<version> -DDATE=<yyyy-mm-dd> [-DSUBCOMMANDS=<a;b;c>]
#         -DOUTPUT=<page.1> -P ManFromHelp.cmake
#
# writes <page.1> and <page.1>.gz, compressed as Debian wants it.

foreach(required PROGRAM NAME SUMMARY VERSION DATE OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "ManFromHelp.cmake: ${required} is not set")
    endif()
endforeach()

# The --help of the command, or of one of its subcommands.
function(help_text out)
    execute_process(COMMAND ${PROGRAM} ${ARGN} --help
                    OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR text STREQUAL "")
        message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status})")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for roff, kept line for line: backslashes and hyphens escaped, and a line
# that would start with a roff request made plain text.
function(roff_escaped out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(preformatted out text)
    roff_escaped(text "${text}")
    set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
roff_escaped(name "${NAME}")
roff_escaped(summary "${SUMMARY}")
help_text(general)
preformatted(description "${general}")
set(page "'\\\" -*- coding: UTF-8 -*-\n")
string(APPEND page ".TH ${title} 1 \"${DATE}\" \"Ovarel ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${summary}\n")
string(APPEND page ".SH DESCRIPTION\n${description}")
if(SUBCOMMANDS)
    string(APPEND page ".SH COMMANDS\n")
    foreach(command IN LISTS SUBCOMMANDS)
        help_text(help ${command})
        preformatted(help "${help}")
        string(APPEND page ".SS ${command}\n${help}")
    endforeach()
endif()
string(APPEND page ".SH SEE ALSO\n.BR ovarel (1)\n")

file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND gzip -9nc "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz"
                COMMAND_ERROR_IS_FATAL ANY)
