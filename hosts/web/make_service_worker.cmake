# Writes the service worker with the version of the site: a hash of its
# files, so that every build that changes one of them names a cache of its
# own. Called by hosts/web/CMakeLists.txt with SOURCE, OUTPUT and FILES.
set(hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 MELDOR_SITE_VERSION)
configure_file(${SOURCE} ${OUTPUT} @ONLY)
