file(MAKE_DIRECTORY "${ROOT}/DATA")
if(NOT EXISTS "${ROOT}/QUORVEL.INI")
  file(WRITE "${ROOT}/QUORVEL.INI" "[Users]\n")
endif()
