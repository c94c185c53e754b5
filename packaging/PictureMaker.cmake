# The picture maker tandolo-bilder: its menu entry and its manual page.

set(TANDOLO_MAKER_APP_ID ${TANDOLO_APP_ID}.bilder)

set(maker_desktop_file ${CMAKE_CURRENT_BINARY_DIR}/${TANDOLO_MAKER_APP_ID}.desktop)
set(maker_man_page ${CMAKE_CURRENT_BINARY_DIR}/tandolo-bilder.6)
configure_file(${TANDOLO_MAKER_APP_ID}.desktop.in ${maker_desktop_file} @ONLY)
configure_file(tandolo-bilder.6.in ${maker_man_page} @ONLY)

# For the tests.
set(TANDOLO_MAKER_DESKTOP_FILE ${maker_desktop_file} CACHE INTERNAL
    "Generated desktop entry of the picture maker")
set(TANDOLO_MAKER_MAN_PAGE ${maker_man_page} CACHE INTERNAL
    "Generated manual page of the picture maker")

install(FILES ${maker_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Compressed together with the game's manual page.
install(FILES ${maker_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
