# Lays out the page's files for the server: every file but the page under a name that carries
# the first digits of its content's hash ("vintor.1a2b3c4d5e.wasm"), so that a browser may keep
# it for good, and the page itself with the map from plain names to stamped ones.
# cmake -DOUT_DIR=<dir> -DPAGE=<index.html> -DENTRIES=<name>=<path>|... -P stamp_files.cmake

# Ten hex digits tell a file's versions apart; collisions would need a billion of them.
set(stamp_length 10)

file(REMOVE_RECURSE ${OUT_DIR})
string(REPLACE "|" ";" entries "${ENTRIES}")
set(map "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
    set(name ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    file(SHA256 ${path} hash)
    string(SUBSTRING ${hash} 0 ${stamp_length} stamp)
    string(REGEX REPLACE "^(.*)\\.([^./]+)$" "\\1.${stamp}.\\2" stamped "${name}")
    configure_file(${path} ${OUT_DIR}/${stamped} COPYONLY)
    if(map)
        string(APPEND map ",")
    endif()
    string(APPEND map "\n\"${name}\": \"${stamped}\"")
endforeach()

file(READ ${PAGE} page)
string(REPLACE "@VINTOR_FILES@" "{${map}\n}" page "${page}")
# The scripts the page names itself.
foreach(script vintor_page.js vintor.js)
    string(REGEX MATCH "\"${script}\": \"([^\"]+)\"" matched "${map}")
    string(REPLACE "@${script}@" "${CMAKE_MATCH_1}" page "${page}")
endforeach()
file(WRITE ${OUT_DIR}/index.html "${page}")
