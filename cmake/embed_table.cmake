# Writes OUTPUT, a C++ source that holds the bytes of INPUT as the constant
# tessaloom::embedded::SYMBOL, so the program never reads the table from disk.
# HEADER names the header that declares it (common/embedded_tables.h unless
# given). Run as: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... [-DHEADER=...] -P embed_table.cmake
if(NOT HEADER)
  set(HEADER common/embedded_tables.h)
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace tessaloom::embedded {\n"
  "namespace {\n"
  "constexpr char kBytes[${size} + 1] = {\n  ${bytes}'\\0'};\n"
  "}  // namespace\n"
  "const std::string_view ${SYMBOL}{kBytes, ${size}};\n"
  "}  // namespace tessaloom::embedded\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
