# Cuts the icon font down to the glyphs the symbol table uses, so only those are compiled in.
# Run as: cmake -DFONT=<ttf> -DTABLE=<symbols.cpp> -DOUTPUT=<ttf> -DSUBSET=<pyftsubset> -P <this>
file(READ "${TABLE}" table)
string(REGEX MATCHALL "SymbolEntry{\"[^\"]*\",[ \t\r\n]*0x[0-9A-Fa-f]+" entries "${table}")
set(unicodes "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*0x([0-9A-Fa-f]+)$" "U+\\1" code "${entry}")
    list(APPEND unicodes "${code}")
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
