// Frames a window and moves the frame without telling the window, as a
// window manager that places windows itself and sends no ConfigureNotify
// does (weston's for Xwayland).  The window is put into a plain window of
// its size where it stands, which is then moved to X, Y and stays there
// until this program is ended; then the X server gives the window back to
// the root window (the save set).
//   silent_frame WINDOW_ID X Y
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
  if (argc != 4) return 2;
  const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
  const auto x = static_cast<int16_t>(std::stoi(argv[2]));
  const auto y = static_cast<int16_t>(std::stoi(argv[3]));
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) return 1;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return 1;

  xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, screens.data->root, 0, 0),
      nullptr);
  if (place == nullptr) return 1;
  const xcb_window_t frame = xcb_generate_id(connection);
  const uint32_t overrideRedirect = 1;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, screens.data->root, place->dst_x,
                    place->dst_y,
                    geometry->width, geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  std::free(geometry);
  std::free(place);
  xcb_change_save_set(connection, XCB_SET_MODE_INSERT, window);
  xcb_reparent_window(connection, window, frame, 0, 0);
  xcb_map_window(connection, frame);
  if (xcb_flush(connection) <= 0) return 1;
  // The move comes once the window has taken in its new parent, as a
  // window manager's placing does.
  usleep(500 * 1000);
  const uint32_t to[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(connection, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
  if (xcb_flush(connection) <= 0) return 1;
  // Held until ended: a frame that went away would take the window along
  // but for the save set, which hands it back to the root window.
  std::signal(SIGTERM, [](int) { std::_Exit(0); });
  for (;;) pause();
}
