-- The images demo: a sky that autoscale fits to the display's height behind a panel that
-- shows the logo as it is, mirrored both ways, the sky turned a quarter, and a JPEG-2000
-- gem. DoModal returns the name of the button that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

MakeDialog{
  Bitmap{ name = "sky", image = "gfx/sky.jpg", autoscale = true },
  W.Panel{ name = "images", title = "Images",
    Bitmap{ name = "logo", image = "gfx/logo.png", x = 24, y = 60, scale = 0.75 },
    W.Caption("logocaption", "As drawn", 24, 160, 96, W.small),
    Bitmap{ name = "mirrored", image = "gfx/logo.png", x = 132, y = 60, scale = 0.75, hflip = true, vflip = true },
    W.Caption("mirroredcaption", "Mirrored", 132, 160, 96, W.small),
    Bitmap{ name = "turned", image = "gfx/sky.jpg", x = 240, y = 56, scale = 0.5, rotate = true },
    W.Caption("turnedcaption", "Turned", 240, 186, 96, W.small),
    Bitmap{ name = "gem", image = "gfx/gem.jp2", x = 332, y = 60, alpha = true },
    W.Caption("gemcaption", "JPEG 2000", 320, 160, 96, W.small),
    Text{ name = "about", x = 24, y = 214, w = 392, h = 56, font = W.small,
          label = "#The sky behind the panel is one small picture, enlarged to fill the height of the display." },
    W.OkButton(),
    W.CloseButton(),
  },
}
