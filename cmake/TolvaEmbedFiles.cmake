# cmake -DOUTPUT=FILE.cpp -DNAMESPACE=NS -DFOLDER=DIR -DFILES="a.html;b.js" -P TolvaEmbedFiles.cmake:
# writes FILE.cpp holding each file of DIR as bytes, for a program that
# serves them from memory (tolvad's dashboard: http/dashboard_files.h). A
# name must be a plain file name (lower-case letters, digits and '-', then
# .html, .css, .js or .svg), so that a route built from it is a fixed path.
set(entries "")
set(arrays "")
set(index 0)
foreach(name IN LISTS FILES)
  if(NOT name MATCHES "^[a-z0-9-]+\\.(html|css|js|svg)$")
    message(FATAL_ERROR "${FOLDER}/${name}: an embedded file takes a plain lower-case name")
  endif()
  file(READ "${FOLDER}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A trailing zero, so that an empty file is still an array.
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.part"
  "// Made by cmake/TolvaEmbedFiles.cmake from the dashboard's files: do not edit.\n"
  "#include \"http/dashboard_files.h\"\n\n"
  "namespace ${NAMESPACE} {\nnamespace {\n${arrays}"
  "const EmbeddedFile kFiles[] = {\n${entries}};\n}  // namespace\n\n"
  "std::span<const EmbeddedFile> DashboardFiles() { return kFiles; }\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
