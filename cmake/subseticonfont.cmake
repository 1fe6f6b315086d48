# Cuts the icon font down to the glyphs the symbol table uses, so only those are compiled in.
# Run as: cmake -DFONT=<ttf> -DTABLE=<symbols.cpp> -DOUTPUT=<ttf> -DSUBSET=<pyftsubset> -P <this>
file(READ "${TABLE}" table)
# Every code point of an entry: its glyph and, for a symbol cut out of another, the cut-out one.
string(REGEX MATCHALL "SymbolEntry{\"[^}]*}" entries "${table}")
set(unicodes "")
foreach(entry IN LISTS entries)
    string(REGEX MATCHALL "0x[0-9A-Fa-f]+" codes "${entry}")
    foreach(code IN LISTS codes)
        string(REGEX REPLACE "^0x" "U+" code "${code}")
        list(APPEND unicodes "${code}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES unicodes)
list(LENGTH unicodes count)
if(count EQUAL 0)
    message(FATAL_ERROR "No code points found in ${TABLE}")
endif()
list(JOIN unicodes "," unicode_list)
execute_process(
    COMMAND "${SUBSET}" "${FONT}" "--unicodes=${unicode_list}" "--output-file=${OUTPUT}.tmp"
        --layout-features= --no-hinting --name-IDs=* --notdef-outline
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pyftsubset failed (${result})")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
message(STATUS "Icon font cut to ${count} glyphs")
