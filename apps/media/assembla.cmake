# Assembles the installation media (see CMakeLists.txt). Files are hard-linked from the
# build where the file system allows it, copied otherwise.
string(REPLACE "|" ";" PROGRAMMI "${PROGRAMMI}")
file(REMOVE_RECURSE ${MEDIA})
file(MAKE_DIRECTORY ${MEDIA})

function(metti da a)
  file(CREATE_LINK ${da} ${a} COPY_ON_ERROR)
endfunction()

metti(${LAUNCHER} ${MEDIA}/Install)
metti(${UNINSTALLER} ${MEDIA}/st6unst)
file(COPY_FILE ${SCRIPT} ${MEDIA}/Permission.sh)

set(_lista "Lingua=${LINGUA}\nRelise=${RELISE}\nServer.IP=${SERVER_IP}\nServer.Port=${SERVER_PORT}\nServer.HostName=${SERVER_HOSTNAME}\n")
foreach(p IN LISTS PROGRAMMI)
  get_filename_component(n ${p} NAME)
  string(APPEND _lista "Programma=${n}\n")
endforeach()
# Made in the program folder later by the data package.
string(APPEND _lista "Dato=Help.PDF\n")

foreach(codice ITA ENG TED SPA FRA)
  set(czt ${MEDIA}/${codice}/CZT)
  file(MAKE_DIRECTORY ${czt} ${MEDIA}/${codice}/Acrobat)
  metti(${SETUP} ${czt}/Setup)
  foreach(p IN LISTS PROGRAMMI)
    get_filename_component(n ${p} NAME)
    metti(${p} ${czt}/${n})
  endforeach()
  file(WRITE ${czt}/Setup.lst "${_lista}")
endforeach()
