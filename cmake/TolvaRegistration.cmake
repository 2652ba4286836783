# Registration lists: a generated header that declares and calls one function
# per source file of a folder, so that adding the file is all it takes to add
# a tolvactl command or a tolva-sim handler area.
#
#   tolva_registration_list(<sources-variable> GLOB <pattern>... TEMPLATE <file.h.in>
#                           OUTPUT <header> DECLARATION <text> CALL <text>)
#
# Each file a <pattern> matches (relative to the calling folder, sorted) adds
# one DECLARATION line and one CALL line, in which @NAME@ is the file's name
# without its extension; they fill @declarations@ and @calls@ of the
# template. <sources-variable> receives the files.
function(tolva_registration_list sources_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEMPLATE;OUTPUT;DECLARATION;CALL" "GLOB")
  file(GLOB sources CONFIGURE_DEPENDS ${arg_GLOB})
  list(SORT sources)
  set(declarations "")
  set(calls "")
  foreach(source IN LISTS sources)
    get_filename_component(NAME ${source} NAME_WE)
    string(CONFIGURE "${arg_DECLARATION}" declaration @ONLY)
    string(CONFIGURE "${arg_CALL}" call @ONLY)
    string(APPEND declarations "${declaration}\n")
    string(APPEND calls "  ${call}\n")
  endforeach()
  configure_file(${arg_TEMPLATE} ${arg_OUTPUT} @ONLY)
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()
