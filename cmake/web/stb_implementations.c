/* The stb implementations the game calls (Ogg Vorbis decoding, PNG writing), compiled once for
   the browser build; natively they come from the system's libstb. */
#include <stb/stb_vorbis.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
