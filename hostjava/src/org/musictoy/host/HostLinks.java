package org.musictoy.host;

import java.awt.Desktop;
import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.util.Locale;
import java.util.regex.Pattern;

/** Store links and the support mail, handed to the desktop's browser and mail program. */
final class HostLinks {
    // Deliberately plain: one @, no spaces, no characters that would end the address in a URI.
    private static final Pattern ADDRESS = Pattern.compile("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+");

    private HostLinks() {}

    /** Links come from a downloaded catalogue, so only ordinary web pages are opened. */
    static boolean isWebLink(String link) {
        if (link == null) return false;
        try {
            URI uri = new URI(link);
            String scheme = uri.getScheme();
            if (scheme == null) return false;
            scheme = scheme.toLowerCase(Locale.ROOT);
            return (scheme.equals("http") || scheme.equals("https")) && uri.getHost() != null
                    && !uri.getHost().isEmpty();
        } catch (URISyntaxException e) {
            return false;
        }
    }

    static void openAppUrl(String link) {
        if (!isWebLink(link)) {
            HostLog.line("refused URL " + link);
            return;
        }
        open(URI.create(link), false);
    }

    /** A mailto: link; subject and body are percent-encoded (spaces as %20, not +). */
    static String mailtoLink(String address, String subject, String body) {
        return "mailto:" + address + "?subject=" + encode(subject) + "&body=" + encode(body);
    }

    static void sendEmail(String subject, String body) {
        String address = HostSettings.supportAddress();
        if (!ADDRESS.matcher(address).matches()) {
            HostLog.line("refused support address " + address);
            return;
        }
        open(URI.create(mailtoLink(address, subject == null ? "" : subject, body == null ? "" : body)), true);
    }

    private static String encode(String text) {
        return URLEncoder.encode(text, StandardCharsets.UTF_8).replace("+", "%20");
    }

    private static void open(URI uri, boolean mail) {
        HostLog.line("open URL " + uri);
        if (HostSettings.isHeadless() || !Desktop.isDesktopSupported()) return;
        Desktop desktop = Desktop.getDesktop();
        Desktop.Action action = mail ? Desktop.Action.MAIL : Desktop.Action.BROWSE;
        if (!desktop.isSupported(action)) {
            HostLog.line("no program to open " + uri.getScheme() + " links");
            return;
        }
        // Starting a browser can take a while; the engine's frames go on meanwhile.
        Thread opener = new Thread(() -> {
            try {
                if (mail) {
                    desktop.mail(uri);
                } else {
                    desktop.browse(uri);
                }
            } catch (IOException | RuntimeException e) {
                HostLog.line("could not open " + uri + ": " + e.getMessage());
            }
        }, "host-open-link");
        opener.setDaemon(true);
        opener.start();
    }
}
