# Writes the page's service worker (SITE/sw.js) from its template: the files it keeps for playing
# offline (every file of SITE but the worker, the font's licence and the large icons only an
# install fetches) and the build's version, a hash of those files' names and contents.
#   cmake -DSITE=<folder> -DTEMPLATE=<web/sw.js> -P MakeWorker.cmake
file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js LICENSE-DejaVu.txt icons/pocket-clinic-256.png icons/pocket-clinic-512.png)
list(SORT files)
set(hashes "")
set(names "")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "\"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 PC_VERSION)
set(PC_FILES "${names}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
