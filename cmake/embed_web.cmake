# Writes the notebook page's markup, style and script (web/) into a C++ file
# of two string constants, the page before its data and the page after it,
# with the Content-Security-Policy's hashes of the style and the script.
# cmake -DWEB_DIR=... -DOUTPUT=... -P embed_web.cmake

# The base64 of a digest given in hex, as a CSP source names it.
function(casepad_hex_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    # A short last group is padded with zero bits to whole sextets.
    math(EXPR bytes "${take} / 2")
    math(EXPR value "0x${group}" OUTPUT_FORMAT DECIMAL)
    math(EXPR value "${value} << (8 * (3 - ${bytes}))")
    math(EXPR chars "${bytes} + 1")
    foreach(i RANGE 0 3)
      if(i LESS chars)
        math(EXPR shift "18 - 6 * ${i}")
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND result "${c}")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${WEB_DIR}/notebook.html" page)
file(READ "${WEB_DIR}/notebook.css" style)
file(READ "${WEB_DIR}/notebook.js" script)
# The hashes are of the bytes between the tags, exactly as the page holds them.
string(SHA256 style_hex "${style}")
string(SHA256 script_hex "${script}")
casepad_hex_base64("${style_hex}" style_hash)
casepad_hex_base64("${script_hex}" script_hash)

foreach(part style script)
  string(FIND "${${part}}" ")casepad_web\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "web/notebook: the ${part} holds the literal's delimiter")
  endif()
endforeach()

string(REPLACE "@STYLE_HASH@" "sha256-${style_hash}" page "${page}")
string(REPLACE "@SCRIPT_HASH@" "sha256-${script_hash}" page "${page}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(FIND "${page}" "@DATA@" data_at)
if(data_at EQUAL -1)
  message(FATAL_ERROR "web/notebook.html has no @DATA@ place")
endif()
string(SUBSTRING "${page}" 0 ${data_at} head)
math(EXPR tail_at "${data_at} + 6")
string(SUBSTRING "${page}" ${tail_at} -1 tail)

file(WRITE "${OUTPUT}.new"
"// Made by cmake/embed_web.cmake from web/notebook.html, .css and .js: do not edit.
#include \"web/page_assets.h\"

namespace casepad {

const std::string_view PAGE_BEFORE_DATA = R\"casepad_web(${head})casepad_web\";
const std::string_view PAGE_AFTER_DATA = R\"casepad_web(${tail})casepad_web\";
const std::string_view PAGE_SCRIPT_HASH = \"sha256-${script_hash}\";
const std::string_view PAGE_STYLE_HASH = \"sha256-${style_hash}\";

}  // namespace casepad
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
