// A library named as the media module that lacks its entry point.
extern "C" int stepview_media_module_test_placeholder() {
    return 0;
}
