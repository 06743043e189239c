/*
 * Builds an Android send intent through JNI and starts it from the running activity. The order
 * matters: the intent is filled first, then wrapped in a chooser, and it is the chooser that gets
 * started.
 */
#include "android_share_bridge.h"

#include <jni.h>

#include <string>

#include "engine/platform/android_bridge.h"

namespace game {
namespace {

// Copies into a std::string first, since a string_view need not end in a zero byte and
// NewStringUTF reads up to one.
jstring javaString(JNIEnv* env, std::string_view s) { return env->NewStringUTF(std::string(s).c_str()); }

jobject staticString(JNIEnv* env, jclass cls, const char* field) {
  return env->GetStaticObjectField(cls, env->GetStaticFieldID(cls, field, "Ljava/lang/String;"));
}

}  // namespace

void AndroidShareBridge::share(std::string_view subject, std::string_view text, std::string_view chooserTitle) {
  JNIEnv* env = engine::android::jniEnv();
  jobject activity = engine::android::activity();
  if (!env || !activity) return;
  // The calls below make 15 local references, which fit this frame of 16; raise the number when
  // adding calls that return objects.
  env->PushLocalFrame(16);
  jclass intentClass = env->FindClass("android/content/Intent");
  jobject intent = env->NewObject(intentClass, env->GetMethodID(intentClass, "<init>", "()V"));
  env->CallObjectMethod(intent, env->GetMethodID(intentClass, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;"),
                        staticString(env, intentClass, "ACTION_SEND"));
  env->CallObjectMethod(intent, env->GetMethodID(intentClass, "setType", "(Ljava/lang/String;)Landroid/content/Intent;"),
                        javaString(env, "text/plain"));
  const jmethodID putExtra =
      env->GetMethodID(intentClass, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");
  env->CallObjectMethod(intent, putExtra, staticString(env, intentClass, "EXTRA_SUBJECT"), javaString(env, subject));
  env->CallObjectMethod(intent, putExtra, staticString(env, intentClass, "EXTRA_TEXT"), javaString(env, text));
  const jmethodID createChooser = env->GetStaticMethodID(
      intentClass, "createChooser", "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;");
  jobject chooser = env->CallStaticObjectMethod(intentClass, createChooser, intent, javaString(env, chooserTitle));
  jclass activityClass = env->GetObjectClass(activity);
  env->CallVoidMethod(activity, env->GetMethodID(activityClass, "startActivity", "(Landroid/content/Intent;)V"), chooser);
  // A pending Java exception has to be cleared before further JNI calls are made on this thread.
  if (env->ExceptionCheck()) env->ExceptionClear();
  // Frees the frame's local references together; null because none of them is handed on to the
  // caller.
  env->PopLocalFrame(nullptr);
}

}  // namespace game
