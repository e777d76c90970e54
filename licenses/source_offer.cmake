# CPack's step after the packages: the source offer beside them, once for the
# installer (the zip beside it holds the same programs).
if(CPACK_GENERATOR STREQUAL "NSIS")
  execute_process(COMMAND ${CPACK_BENTCALC_SOURCE_OFFER} ${CPACK_PACKAGE_DIRECTORY}
                          ${CPACK_BENTCALC_COMPONENTS_TABLE} ${CPACK_PACKAGE_VERSION}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
