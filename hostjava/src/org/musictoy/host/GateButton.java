package org.musictoy.host;

import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Cursor;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.geom.Line2D;
import java.awt.geom.Path2D;
import java.awt.geom.RoundRectangle2D;
import javax.swing.JButton;

/**
 * A round (or pill-shaped) coloured button with white text and a soft shadow, as in the toy.
 * The close cross and the Backspace arrow are drawn: not every font has those glyphs.
 */
final class GateButton extends JButton {
    private static final long serialVersionUID = 1L;
    static final int CROSS = 1;
    static final int BACKSPACE = 2;
    private final Color colour;
    private final boolean circle;
    private final int glyph;

    GateButton(String text, Color colour, Font font, boolean circle) { this(text, 0, colour, font, circle); }

    GateButton(int glyph, Color colour, Font font, boolean circle) { this("", glyph, colour, font, circle); }

    private GateButton(String text, int glyph, Color colour, Font font, boolean circle) {
        super(text);
        this.colour = colour;
        this.circle = circle;
        this.glyph = glyph;
        setFont(font);
        setForeground(Color.WHITE);
        setContentAreaFilled(false);
        setBorderPainted(false);
        setFocusPainted(false);
        setFocusable(false);
        setCursor(Cursor.getPredefinedCursor(Cursor.HAND_CURSOR));
    }

    @Override
    protected void paintComponent(Graphics g) {
        Graphics2D g2 = (Graphics2D)g.create();
        g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g2.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        int w = getWidth(), h = getHeight();
        int size = Math.min(w, h);
        int x = circle ? (w - size) / 2 : 0;
        int y = circle ? (h - size) / 2 : 0;
        int bw = circle ? size : w;
        int bh = circle ? size : h;
        int shadow = Math.max(2, bh / 14);
        float arc = circle ? size : h * 0.8f;
        boolean pressed = getModel().isPressed();
        int press = pressed ? shadow / 2 : 0;
        g2.setColor(colour.darker());
        g2.fill(new RoundRectangle2D.Float(x, y + shadow, bw, bh - shadow, arc, arc));
        g2.setColor(pressed ? colour.darker() : colour);
        g2.fill(new RoundRectangle2D.Float(x, y + press, bw, bh - shadow, arc, arc));
        g2.setColor(new Color(255, 255, 255, 70));
        g2.fill(new RoundRectangle2D.Float(x + bw * 0.12f, y + press + bh * 0.07f, bw * 0.76f, bh * 0.28f,
                                           arc / 2, arc / 2));
        g2.setColor(getForeground());
        String text = getText();
        float cx = x + bw / 2f, cy = y + press + (bh - shadow) / 2f;
        if (glyph == CROSS) {
            float c = bw * 0.22f;
            g2.setStroke(
                new BasicStroke(Math.max(2f, bw * 0.11f), BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
            g2.draw(new Line2D.Float(cx - c, cy - c, cx + c, cy + c));
            g2.draw(new Line2D.Float(cx - c, cy + c, cx + c, cy - c));
        } else if (glyph == BACKSPACE) {
            // A key-cap arrow pointing left with a cross in it, sized from the button's height.
            float capH = (bh - shadow) * 0.42f, capW = capH * 1.5f, left = cx - capW / 2, top = cy - capH / 2;
            Path2D.Float cap = new Path2D.Float();
            cap.moveTo(left, cy);
            cap.lineTo(left + capH * 0.5f, top);
            cap.lineTo(left + capW, top);
            cap.lineTo(left + capW, top + capH);
            cap.lineTo(left + capH * 0.5f, top + capH);
            cap.closePath();
            g2.setStroke(
                new BasicStroke(Math.max(2f, capH * 0.12f), BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
            g2.draw(cap);
            float c = capH * 0.2f, xc = left + capW * 0.6f;
            g2.draw(new Line2D.Float(xc - c, cy - c, xc + c, cy + c));
            g2.draw(new Line2D.Float(xc - c, cy + c, xc + c, cy - c));
        } else {
            g2.setFont(getFont());
            FontMetrics metrics = g2.getFontMetrics();
            int tx = x + (bw - metrics.stringWidth(text)) / 2;
            int ty = y + press + (bh - shadow - metrics.getHeight()) / 2 + metrics.getAscent();
            g2.drawString(text, tx, ty);
        }
        g2.dispose();
    }
}
