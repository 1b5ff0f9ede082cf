# cmake --install: the program, its desktop entry and its icon.
include(GNUInstallDirs)
install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES vantor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES vantor.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
