# The splash picture and the start-up sound (made by make-startup-assets.sh).
qt_add_resources(vantor_gui "startup_support"
    PREFIX "/support"
    BASE support
    FILES support/mavro.mp3
)
qt_add_resources(vantor_gui "startup_splash"
    PREFIX "/splash"
    BASE splash
    FILES splash/splash.jpg
)
